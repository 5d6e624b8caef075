/*
 * Wraps one heap-held processor and drives it the way a JUCE host would: the constructor
 * optionally switches it to a mono layout, prepare() hands over the rate and block size, set()
 * moves a parameter in its real units, and process() runs a block with an empty MIDI buffer. Call
 * prepare() before the first process(), as a host would before processBlock. sineBlock() keeps a
 * running sample position, so successive blocks form one unbroken sine. The free functions measure
 * what comes out: RMS level, finiteness, silence and exact equality.
 */
#pragma once

// Drives a GuipluginAudioProcessor as a host does: layout, rate, preparation,
// parameter changes and blocks of a continuous test signal.

#include "processor/GuipluginAudioProcessor.h"

#include <cmath>
#include <memory>
#include <ostream>

namespace vellumor::testing
{

class ProcessorHarness
{
public:
    ProcessorHarness (double rate, int blockSize, int numChannels = 2)
        : sampleRate (rate), maximumBlockSize (blockSize), channels (numChannels)
    {
        // Only mono changes the layout; any other count keeps the processor's default buses, and
        // sineBlock still fills numChannels channels.
        if (numChannels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            processor->setBusesLayout (mono);
        }
    }

    void prepare()
    {
        // Stores the rate and block size on the processor itself before prepareToPlay, as a host
        // does.
        processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        processor->prepareToPlay (sampleRate, maximumBlockSize);
    }

    void set (const char* id, float value)
    {
        auto* parameter = processor->getValueTreeState()->getParameter (id);
        // convertTo0to1 maps a value in the parameter's own units into the normalised range, e.g.
        // 6 on a linear -12..12 range becomes 0.75.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The next block of a sine that runs on from block to block.
    juce::AudioBuffer<float> sineBlock (float amplitude, float frequency = 1000.0f, int numSamples = -1)
    {
        // A negative numSamples means one full maximum-size block.
        const int n = numSamples < 0 ? maximumBlockSize : numSamples;
        juce::AudioBuffer<float> buffer (channels, n);
        for (int i = 0; i < n; ++i)
        {
            // Phase comes from the absolute sample index, computed in double, so a long run keeps
            // its precision. At 48000 Hz and 1000 Hz, one cycle spans 48 samples.
            const auto phase = 2.0 * juce::MathConstants<double>::pi * frequency * double (samplePosition + i) / sampleRate;
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, i, amplitude * static_cast<float> (std::sin (phase)));
        }
        // Advancing by n makes the next block start where this one ended.
        samplePosition += n;
        return buffer;
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    juce::AudioBuffer<float> processSine (float amplitude, float frequency = 1000.0f)
    {
        auto buffer = sineBlock (amplitude, frequency);
        process (buffer);
        return buffer;
    }

    int countdown() { return processor->getModelSwitchCountdown().load(); }

    const double sampleRate;
    const int maximumBlockSize;
    const int channels;
    // About 18 MB: on the heap.
    std::unique_ptr<GuipluginAudioProcessor> processor = std::make_unique<GuipluginAudioProcessor>();

private:
    // Samples generated so far across all sineBlock calls.
    long long samplePosition = 0;
};

// A host's setting for a processor: sample rate, Ultra and channel count.
struct HostSetup
{
    double rate;
    bool ultra;
    int channels;
};

inline std::ostream& operator<< (std::ostream& stream, const HostSetup& setup)
{
    return stream << setup.rate << " Hz, ultra " << setup.ultra << ", " << setup.channels << " ch";
}

inline float levelDb (const juce::AudioBuffer<float>& buffer, int channel = 0)
{
    // RMS over the whole buffer of one channel, in dB. A silent channel gives JUCE's default floor
    // of -100 dB.
    return juce::Decibels::gainToDecibels (buffer.getRMSLevel (channel, 0, buffer.getNumSamples()));
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

inline bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    // getMagnitude spans every channel, so a single non-zero sample on any channel means the
    // buffer is not silent.
    return buffer.getMagnitude (0, buffer.getNumSamples()) == 0.0f;
}

inline bool equalBuffers (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shape are unequal. Samples are compared exactly, with no tolerance.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

} // namespace vellumor::testing
