// The processor's cost: processBlock on stereo 512-sample blocks as a
// real-time factor (seconds of audio per second of one core), and the
// construction that parses every model text.

#include "processor/GuipluginAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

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

} // namespace

BENCHMARK (BM_ProcessBlock44k)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ProcessBlock48kUltra)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Construction)->Unit (benchmark::kMillisecond);
