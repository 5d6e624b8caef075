// What hosts and audio throw at the processor: broken samples, blocks of any
// size (also larger than prepared), every common sample rate, mono and stereo,
// and preparation and release in any order. The output must stay finite and
// bounded, and nothing may be allocated on the audio thread once prepared.

#include "AllocationCounter.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

// Far above anything musical (+24 dB over full scale) and still far below
// what a runaway filter or gain would give.
constexpr float outputBound = 16.0f;

float peak (const juce::AudioBuffer<float>& buffer)
{
    float largest = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (buffer.getSample (c, i)));
    return largest;
}

bool hasSubnormal (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::fpclassify (buffer.getSample (c, i)) == FP_SUBNORMAL)
                return true;
    return false;
}

enum class Signal
{
    notANumber,
    infinity,
    denormals,
    fullScaleSquare,
    sineWithSpikes,
    silence
};

const char* nameOf (Signal signal)
{
    switch (signal)
    {
        case Signal::notANumber: return "not-a-number";
        case Signal::infinity: return "infinity";
        case Signal::denormals: return "denormals";
        case Signal::fullScaleSquare: return "full-scale square";
        case Signal::sineWithSpikes: return "sine with NaN and infinity spikes";
        case Signal::silence: return "silence";
    }
    return "";
}

juce::AudioBuffer<float> makeBlock (Signal signal, int channels, int numSamples, double rate)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float tiny = std::numeric_limits<float>::denorm_min();
    const int squarePeriod = std::max (2, static_cast<int> (rate / 100.0));

    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            float x = 0.0f;
            switch (signal)
            {
                case Signal::notANumber: x = nan; break;
                case Signal::infinity: x = (i + c) % 2 == 0 ? inf : -inf; break;
                case Signal::denormals: x = (i % 2 == 0 ? 1000.0f : -1000.0f) * tiny; break;
                case Signal::fullScaleSquare: x = (i % squarePeriod) < squarePeriod / 2 ? 1.0f : -1.0f; break;
                case Signal::sineWithSpikes:
                    x = i % 5 == 3 ? (i % 2 == 0 ? nan : -inf) : 0.5f * std::sin (0.03f * static_cast<float> (i));
                    break;
                case Signal::silence: break;
            }
            buffer.setSample (c, i, x);
        }
    return buffer;
}

void expectFiniteAndBounded (const juce::AudioBuffer<float>& out)
{
    ASSERT_TRUE (allFinite (out));
    EXPECT_LE (peak (out), outputBound);
}

} // namespace

// Hosts may send more samples than they announced; the oversamplers and the
// prepared copies hold only the announced size.
TEST (HostConditions, BlockLargerThanPreparedEqualsThePreparedSizePieces)
{
    const HostSetup setups[] = { { 44100.0, false, 2 }, { 48000.0, true, 2 }, { 96000.0, false, 2 }, { 44100.0, true, 1 } };
    for (const auto& c : setups)
    {
        SCOPED_TRACE (::testing::Message() << c);
        ProcessorHarness whole (c.rate, 512, c.channels);
        ProcessorHarness pieces (c.rate, 512, c.channels);
        for (auto* h : { &whole, &pieces })
        {
            h->set (ParameterIds::ultraButton, c.ultra ? 1.0f : 0.0f);
            h->prepare();
        }

        for (const int size : { 1500, 4096, 513 })
        {
            auto in = whole.sineBlock (0.5f, 440.0f, size);
            auto out = in;
            EXPECT_EQ (allocationsDuring ([&] { whole.process (out); }), 0) << size;
            ASSERT_TRUE (allFinite (out)) << size;

            for (int start = 0; start < size; start += 512)
            {
                const int length = std::min (512, size - start);
                juce::AudioBuffer<float> piece (c.channels, length);
                for (int ch = 0; ch < c.channels; ++ch)
                    piece.copyFrom (ch, 0, in, ch, start, length);
                pieces.process (piece);
                for (int ch = 0; ch < c.channels; ++ch)
                    for (int i = 0; i < length; ++i)
                        ASSERT_EQ (out.getSample (ch, start + i), piece.getSample (ch, i))
                            << "block " << size << ", channel " << ch << ", sample " << start + i;
            }
        }
    }
}

struct RateAndLayout
{
    double rate;
    int channels;
};

class BadAudio : public ::testing::TestWithParam<RateAndLayout>
{
};

TEST_P (BadAudio, OutputStaysFiniteBoundedAndAllocationFree)
{
    const auto [rate, channels] = GetParam();
    constexpr int preparedSize = 1024;
    ProcessorHarness h (rate, preparedSize, channels);
    h.prepare();

    const int blockSizes[] = { 0, 1, 7, preparedSize, 4096 };
    const Signal signals[] = { Signal::notANumber,     Signal::infinity,       Signal::denormals,
                               Signal::fullScaleSquare, Signal::sineWithSpikes, Signal::silence };

    // The blocks are made before counting: only the processor's work is counted.
    struct Block
    {
        Signal signal;
        juce::AudioBuffer<float> audio;
    };
    std::vector<Block> blocks;
    for (int round = 0; round < 3; ++round)
        for (const auto signal : signals)
            for (const int size : blockSizes)
                blocks.push_back ({ signal, makeBlock (signal, channels, size, rate) });

    // The defaults, then Drive at its top and every gain raised: the loudest
    // the chain can be, with 34.5 dB of trims and output gain on top.
    struct Settings
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
        float bound;
    };
    const Settings settingsList[] = {
        { "defaults", {}, outputBound },
        { "loudest",
          { { ParameterIds::driveKnob, 1.0f }, { ParameterIds::intrimKnob, 12.0f }, { ParameterIds::outPKnob, 10.0f },
            { ParameterIds::outtrimKnob, 12.0f }, { ParameterIds::AGButton, 0.0f } },
          outputBound * juce::Decibels::decibelsToGain (34.5f) },
    };

    for (const auto& settings : settingsList)
    {
        SCOPED_TRACE (settings.name);
        for (const auto& [id, value] : settings.values)
            h.set (id, value);

        int allocations = 0;
        for (const auto& [signal, audio] : blocks)
        {
            SCOPED_TRACE (::testing::Message() << nameOf (signal) << ", " << audio.getNumSamples() << " samples");
            auto out = audio;
            allocations += allocationsDuring ([&] { h.process (out); });
            ASSERT_TRUE (allFinite (out));
            EXPECT_LE (peak (out), settings.bound);
            if (signal == Signal::denormals)
            {
                EXPECT_FALSE (hasSubnormal (out));
            }
        }
        EXPECT_EQ (allocations, 0);

        if (settings.values.empty())
        {
            // A plain sine afterwards: the bad blocks left nothing behind.
            juce::AudioBuffer<float> in, out;
            for (int block = 0; block < 100; ++block)
            {
                in = h.sineBlock (0.25f, 440.0f);
                out = in;
                h.process (out);
                expectFiniteAndBounded (out);
            }
            EXPECT_NEAR (levelDb (out), levelDb (in), 6.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, BadAudio,
                          ::testing::ValuesIn (std::vector<RateAndLayout> {
                              { 8000.0, 1 }, { 8000.0, 2 }, { 11025.0, 1 }, { 11025.0, 2 },
                              { 22050.0, 1 }, { 22050.0, 2 }, { 32000.0, 1 }, { 32000.0, 2 }, { 44100.0, 1 },
                              { 44100.0, 2 }, { 48000.0, 1 }, { 48000.0, 2 }, { 88200.0, 1 }, { 88200.0, 2 },
                              { 96000.0, 1 }, { 96000.0, 2 }, { 192000.0, 1 }, { 192000.0, 2 } }),
                          [] (const auto& testCase)
                          {
                              return std::to_string (static_cast<int> (testCase.param.rate)) + "Hz_"
                                     + (testCase.param.channels == 1 ? "mono" : "stereo");
                          });

// Every rate a host may run, Ultra off and on, with a tone and with noise. At
// the low rates the fixed filter corners come near or past half the rate,
// where a filter that is not kept below it blows up within a few blocks.
TEST (HostConditions, EveryRateFrom8To768kHzKeepsTheOutputFiniteAndItsLevel)
{
    const double rates[] = { 8000.0,  11025.0, 12000.0, 15974.0, 16000.0,  22050.0, 32000.0,
                             44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0, 768000.0 };
    for (const double rate : rates)
        for (const bool ultra : { false, true })
            for (const bool noise : { false, true })
            {
                SCOPED_TRACE (::testing::Message() << rate << " Hz, Ultra " << ultra << (noise ? ", noise" : ", sine"));
                ProcessorHarness h (rate, 512);
                h.set (ParameterIds::ultraButton, ultra ? 1.0f : 0.0f);
                h.prepare();
                juce::Random random (1);
                juce::AudioBuffer<float> in, out;
                // About a second, so the start-up fade is over when the level is judged.
                for (int block = 0; block < static_cast<int> (rate / 512.0) + 1; ++block)
                {
                    in = h.sineBlock (0.25f); // -12 dBFS at 1 kHz
                    if (noise)
                        for (int c = 0; c < in.getNumChannels(); ++c)
                            for (int i = 0; i < in.getNumSamples(); ++i)
                                in.setSample (c, i, 0.5f * random.nextFloat() - 0.25f);
                    out = in;
                    h.process (out);
                    ASSERT_NO_FATAL_FAILURE (expectFiniteAndBounded (out)) << "block " << block;
                }
                // White noise at the highest rates has most of its power above
                // the 20 kHz low-pass.
                EXPECT_NEAR (levelDb (out), levelDb (in), noise ? 12.0f : 6.0f);
            }
}

namespace
{

// One host call in a sequence of preparations, releases and blocks.
struct HostCall
{
    enum Kind
    {
        prepare,
        release,
        process,
        setLayout
    } kind;
    double rate = 0.0;
    int samples = 0; // block size to prepare or to process
    int channels = 0; // layout to set, or channels of the block to process
};

HostCall prepareAt (double rate, int size) { return { HostCall::prepare, rate, size, 0 }; }
HostCall releaseCall() { return { HostCall::release }; }
HostCall blockOf (int samples, int channels = 2) { return { HostCall::process, 0.0, samples, channels }; }
HostCall layout (int channels) { return { HostCall::setLayout, 0.0, 0, channels }; }

// A full-scale square of 100-sample period that runs on from block to block.
void fillSquare (juce::AudioBuffer<float>& buffer, long long& position)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, position % 100 < 50 ? 1.0f : -1.0f);
}

void setLayout (juce::AudioProcessor& processor, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (set);
    buses.outputBuses.add (set);
    ASSERT_TRUE (processor.setBusesLayout (buses));
}

} // namespace

TEST (HostConditions, PreparationAndReleaseInAnyOrder)
{
    struct Case
    {
        const char* name;
        std::vector<HostCall> calls;
    };
    const Case cases[] = {
        { "blocks before any preparation", { blockOf (512), blockOf (0), prepareAt (44100.0, 512), blockOf (512) } },
        { "release before any preparation", { releaseCall(), releaseCall(), blockOf (256), prepareAt (48000.0, 256), blockOf (256) } },
        { "prepared twice, larger then smaller", { prepareAt (44100.0, 256), blockOf (256), prepareAt (44100.0, 2048),
                                                   blockOf (2048), prepareAt (96000.0, 64), blockOf (64), blockOf (4096) } },
        { "released twice, then blocks", { prepareAt (44100.0, 512), blockOf (512), releaseCall(), releaseCall(),
                                           blockOf (512), prepareAt (192000.0, 512), blockOf (512) } },
        { "new rate after release", { prepareAt (22050.0, 128), blockOf (128), releaseCall(), prepareAt (88200.0, 1024),
                                      blockOf (1024), releaseCall(), prepareAt (32000.0, 7), blockOf (7), blockOf (1) } },
        { "announced block size of zero", { prepareAt (44100.0, 0), blockOf (0), blockOf (1), blockOf (64) } },
        { "stereo to mono and back", { prepareAt (48000.0, 512), blockOf (512), releaseCall(), layout (1), prepareAt (48000.0, 512),
                                       blockOf (512, 1), releaseCall(), layout (2), prepareAt (44100.0, 512), blockOf (512) } },
        // A host that changes the layout without preparing again: the
        // channels prepared for are processed, the extra one passes.
        { "more channels than prepared", { layout (1), prepareAt (44100.0, 512), blockOf (512, 1), layout (2), blockOf (512, 2) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h (44100.0, 512);
        auto& processor = *h.processor;
        bool prepared = false;
        int preparedChannels = 0;
        double rate = 0.0;
        long long squarePosition = 0;
        for (std::size_t step = 0; step < c.calls.size(); ++step)
        {
            SCOPED_TRACE (::testing::Message() << "call " << step);
            const auto& call = c.calls[step];
            switch (call.kind)
            {
                case HostCall::prepare:
                    rate = call.rate;
                    processor.setRateAndBufferSizeDetails (call.rate, call.samples);
                    processor.prepareToPlay (call.rate, call.samples);
                    prepared = true;
                    preparedChannels = processor.getTotalNumOutputChannels();
                    break;
                case HostCall::release:
                    processor.releaseResources();
                    prepared = false;
                    break;
                case HostCall::setLayout:
                    setLayout (processor, call.channels);
                    break;
                case HostCall::process:
                {
                    // About a second of audio, so the start-up fade is over
                    // before the level is judged.
                    const bool judgeLevel = prepared && call.samples >= 64;
                    const int blocks = judgeLevel ? static_cast<int> (rate / call.samples) + 1 : 30;
                    juce::AudioBuffer<float> in (call.channels, call.samples), out;
                    for (int block = 0; block < blocks; ++block)
                    {
                        fillSquare (in, squarePosition);
                        out = in;
                        ASSERT_EQ (allocationsDuring ([&] { h.process (out); }), 0) << "block " << block;
                        expectFiniteAndBounded (out);
                        for (int ch = 0; ch < call.channels; ++ch)
                        {
                            // Unprepared blocks and unprepared channels pass untouched.
                            if (! prepared || ch >= preparedChannels)
                            {
                                ASSERT_TRUE (std::equal (in.getReadPointer (ch), in.getReadPointer (ch) + in.getNumSamples(),
                                                         out.getReadPointer (ch)))
                                    << "channel " << ch;
                            }
                        }
                    }
                    if (judgeLevel)
                    {
                        EXPECT_GT (out.getRMSLevel (0, 0, out.getNumSamples()), 0.1f) << "the processed audio is not silent";
                    }
                    break;
                }
            }
        }
    }
}

// A stored parameter value that is not a number must not reach the audio.
TEST (HostConditions, StateWithNotANumberParameterKeepsTheAudioFinite)
{
    ProcessorHarness h (44100.0, 512);
    h.prepare();

    auto state = h.processor->getValueTreeState()->copyState();
    for (auto child : state)
        if (child.getProperty ("id").toString() == ParameterIds::driveKnob
            || child.getProperty ("id").toString() == ParameterIds::outPKnob)
            child.setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    juce::MemoryOutputStream stream;
    state.writeToStream (stream);
    h.processor->setStateInformation (stream.getData(), static_cast<int> (stream.getDataSize()));

    const auto raw = h.processor->getValueTreeState()->getRawParameterValue (ParameterIds::driveKnob)->load();
    EXPECT_FLOAT_EQ (raw, 0.01f) << "the parameter takes its default";
    for (int block = 0; block < 40; ++block)
        expectFiniteAndBounded (h.processSine (0.25f));
}

// Not-a-number where the framework reads text: a parameter's ID and the
// preset name. Such a property is dropped, the rest of the state taken.
TEST (HostConditions, StateWithNotANumberWhereTextBelongsDropsOnlyThatNumber)
{
    ProcessorHarness h (44100.0, 512);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    auto state = h.processor->getValueTreeState()->copyState();
    state.setProperty ("Current_Selected_Preset", nan, nullptr);
    for (auto child : state)
    {
        // Read once: turning the NaN into text is what the test keeps away from.
        const auto id = child.getProperty ("id").toString();
        if (id == ParameterIds::outPKnob)
            child.setProperty ("id", nan, nullptr);
        if (id == ParameterIds::driveKnob)
            child.setProperty ("value", 0.5, nullptr);
    }
    juce::MemoryOutputStream stream;
    state.writeToStream (stream);
    h.processor->setStateInformation (stream.getData(), static_cast<int> (stream.getDataSize()));

    const auto& restored = h.processor->getValueTreeState()->state;
    EXPECT_FALSE (restored.hasProperty ("Current_Selected_Preset"));
    int idless = 0;
    for (const auto& child : restored)
        idless += child.hasProperty ("id") ? 0 : 1;
    EXPECT_EQ (idless, 1);
    EXPECT_FLOAT_EQ (h.processor->getValueTreeState()->getRawParameterValue (ParameterIds::driveKnob)->load(), 0.5f);
}

// Corrupt state data whose counts promise more than the data hold: the
// framework's reader would reserve or loop over what the counts say.
TEST (HostConditions, StateWithImpossibleCountsIsIgnored)
{
    ProcessorHarness h (44100.0, 512);
    h.set (ParameterIds::driveKnob, 0.5f);
    juce::MemoryBlock before;
    h.processor->getStateInformation (before);

    const std::vector<std::vector<unsigned char>> corrupt = {
        { 'V', 0, 0, 0x04, 0xff, 0xff, 0xff, 0x7f },                 // two billion children
        { 'V', 0, 0x04, 0xff, 0xff, 0xff, 0x7f },                    // two billion properties
        { 'V', 0, 0x01, 0x01, 'a', 0, 0x01, 0x02, 0x07, 0x04, 0xff, 0xff, 0xff, 0x7f, 0 }, // an array of two billion
        { 'V', 0, 0x01, 0x01, 'b', 0, 0x04, 0xff, 0xff, 0xff, 0x7f, 0x08, 0 }, // two gigabytes of binary
        { 'V', 0, 0, 0x84, 0x00, 0x00, 0x00, 0x80 },                 // a count that cannot be negated
    };
    for (const auto& data : corrupt)
    {
        h.processor->setStateInformation (data.data(), static_cast<int> (data.size()));
        juce::MemoryBlock after;
        h.processor->getStateInformation (after);
        EXPECT_EQ (after, before);
    }

    // Deeper nesting than any state of ours, as a host might pass a huge chunk:
    // refused before the framework's recursive reader runs out of stack.
    juce::MemoryOutputStream deep;
    constexpr int depth = 200000;
    for (int level = 0; level < depth; ++level)
    {
        deep.writeString ("V");
        deep.writeCompressedInt (0);
        deep.writeCompressedInt (1);
    }
    deep.writeString ("V");
    deep.writeCompressedInt (0);
    deep.writeCompressedInt (0);
    h.processor->setStateInformation (deep.getData(), static_cast<int> (deep.getDataSize()));
    juce::MemoryBlock after;
    h.processor->getStateInformation (after);
    EXPECT_EQ (after, before);
}
