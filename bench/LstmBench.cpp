// Cost of the network: one step of the one-input network at each vector
// width, with random weights and with an embedded text, and
// LstmModel::process over a 512-sample block, per sample.

#include "ModelTextFixture.h"
#include "processor/ModelBanks.h"

#include <benchmark/benchmark.h>

using namespace vellumor;

namespace
{

LstmModel& loadedModel()
{
    static auto* model = [] {
        auto* m = new LstmModel();
        testing::load (*m, testing::TextWeights::random (1, 42));
        return m;
    }();
    return *model;
}

// The text of the default setting (Ratio 3, Decay Time 3): like every
// embedded text, its gates are fed by a few units only.
LstmModel& defaultTextModel()
{
    static auto* model = [] {
        auto* m = new LstmModel();
        const auto& text = modelTexts()[3 * 6 + 3];
        m->loadJson (juce::MemoryBlock (text.data, static_cast<std::size_t> (text.size)));
        return m;
    }();
    return *model;
}

// Shown as seconds per sample with an SI prefix (n = nanoseconds).
void perSample (benchmark::State& state, std::int64_t samplesPerIteration)
{
    state.counters["time/sample"] = benchmark::Counter (static_cast<double> (samplesPerIteration),
                                                        benchmark::Counter::kIsIterationInvariantRate
                                                            | benchmark::Counter::kInvert);
}

void BM_NetworkStep (benchmark::State& state, VectorWidth width, LstmModel& (*model)())
{
    if (width > widestVectorWidth())
    {
        state.SkipWithError ("this CPU or its operating system cannot run this width");
        return;
    }
    auto network = model().getNetwork1();
    const auto signal = testing::randomSignal (1024, 1);
    std::size_t i = 0;
    for (auto _ : state)
    {
        InputVector x;
        x.lanes[0] = x.lanes[1] = x.lanes[2] = x.lanes[3] = signal[i++ & 1023];
        benchmark::DoNotOptimize (network.step (x, width));
    }
    perSample (state, 1);
}

void BM_ModelProcess512 (benchmark::State& state)
{
    auto& model = loadedModel();
    auto block = testing::randomSignal (512, 2);
    for (auto _ : state)
    {
        model.process (block.data(), block.data(), 512);
        benchmark::ClobberMemory();
    }
    perSample (state, 512);
}

} // namespace

// Random weights: every unit feeds every gate, the most a step can cost.
BENCHMARK_CAPTURE (BM_NetworkStep, FourWide, VectorWidth::four, loadedModel);
BENCHMARK_CAPTURE (BM_NetworkStep, EightWide, VectorWidth::eight, loadedModel);
BENCHMARK_CAPTURE (BM_NetworkStep, SixteenWide, VectorWidth::sixteen, loadedModel);
BENCHMARK_CAPTURE (BM_NetworkStep, FourWideDefaultText, VectorWidth::four, defaultTextModel);
BENCHMARK_CAPTURE (BM_NetworkStep, EightWideDefaultText, VectorWidth::eight, defaultTextModel);
BENCHMARK_CAPTURE (BM_NetworkStep, SixteenWideDefaultText, VectorWidth::sixteen, defaultTextModel);
BENCHMARK (BM_ModelProcess512);


