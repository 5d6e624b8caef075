// The processor's cost: processBlock on stereo 512-sample blocks as a
// real-time factor (seconds of audio per second of one core), the
// construction that parses every model text, and the memory of an instance.

#include "processor/GuipluginAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <malloc.h>

using vellumor::GuipluginAudioProcessor;

namespace
{

void setParameter (GuipluginAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getValueTreeState()->getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void processBlocks (benchmark::State& state, double rate, bool ultra)
{
    constexpr int blockSize = 512;
    auto processor = std::make_unique<GuipluginAudioProcessor>();
    setParameter (*processor, vellumor::ParameterIds::ultraButton, ultra ? 1.0f : 0.0f);
    setParameter (*processor, vellumor::ParameterIds::driveKnob, 0.5f);
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i, phase += 0.0627)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * static_cast<float> (std::sin (phase)));
        processor->processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }
    state.counters["realtime"] = benchmark::Counter (blockSize / rate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ProcessBlock44k (benchmark::State& state) { processBlocks (state, 44100.0, false); }
void BM_ProcessBlock48kUltra (benchmark::State& state) { processBlocks (state, 48000.0, true); }

void BM_Construction (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (std::make_unique<GuipluginAudioProcessor>());
}

// Heap in use, the large blocks the allocator maps on its own included.
double heapBytes()
{
    const auto info = mallinfo2();
    return static_cast<double> (info.uordblks + info.hblkhd);
}

// What one prepared instance holds: the processor with its banks, its
// parameter state, filters, oversamplers and buffers.
void BM_MemoryPerInstance (benchmark::State& state)
{
    for (auto _ : state)
    {
        const double before = heapBytes();
        auto processor = std::make_unique<GuipluginAudioProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        state.counters["MB"] = (heapBytes() - before) / 1.0e6;
    }
}

} // namespace

BENCHMARK (BM_ProcessBlock44k)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlock48kUltra)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Construction)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MemoryPerInstance)->Iterations (1)->Unit (benchmark::kMillisecond);
