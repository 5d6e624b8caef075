// Behaviour where the straightforward chain would misbehave: runaway
// make-up, a dry path out of line with the wet one, a poisoned model state
// and an unstable pre-filter.

#include "MessageLoop.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vellumor;
using namespace vellumor::testing;

TEST (AutoGainPath, MakeUpFollowsTheSettingsBeforeTheFirstEstimate)
{
    struct Case
    {
        bool autoGain;
        float drive, decay;
        float expectedGainDb;
    };
    // Ratio 3 with Decay 0 has a flat high shelf (make-up offset 3.21496 dB).
    // AUTOGAIN on: Drive's attenuation comes back by 90 %, plus the offset.
    // AUTOGAIN off: Drive applies a second time and the output sits 0.5 dB up.
    const Case cases[] = { { true, 0.01f, 0.0f, -40.0f + 36.0f + 3.21496f },
                           { true, 0.1f, 0.0f, -20.0f + 18.0f + 3.21496f },
                           { false, 0.1f, 0.0f, -40.0f + 0.5f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "AUTOGAIN " << c.autoGain << " Drive " << c.drive);
        ProcessorHarness h (44100.0, 512);
        h.set (ParameterIds::AGButton, c.autoGain ? 1.0f : 0.0f);
        h.set (ParameterIds::driveKnob, c.drive);
        h.set (ParameterIds::DecayKnob, c.decay);
        h.prepare();
        for (int block = 0; block < 60; ++block)
            h.processSine (0.1f);
        const auto in = h.sineBlock (0.1f);
        auto out = in;
        h.process (out);
        EXPECT_NEAR (levelDb (out) - levelDb (in), c.expectedGainDb, 0.3f);
    }
}

namespace
{

// Runs `blocks` blocks of a steady tone; the last one's output level against its input's.
float toneGainDb (ProcessorHarness& h, int blocks)
{
    float gainDb = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        const auto in = h.sineBlock (0.2f, 440.0f);
        auto out = in;
        h.process (out);
        gainDb = levelDb (out) - levelDb (in);
    }
    return gainDb;
}

} // namespace

class AutoGainRunaway : public ::testing::TestWithParam<double>
{
};

TEST_P (AutoGainRunaway, SteadySignalStaysNearItsLevelForMinutes)
{
    ProcessorHarness h (GetParam(), 512);
    h.prepare();
    EXPECT_NEAR (toneGainDb (h, static_cast<int> (120.0 * GetParam() / 512.0)), 0.0f, 3.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, AutoGainRunaway, ::testing::Values (44100.0, 48000.0));

// Material that the chain removes or mutes for reasons other than compression
// must not be made up: a DC offset and sub-audio rumble, which the 20 Hz
// high-pass takes out, and the silent blocks of model switches under Ratio
// automation. A minute of it, then a tone must come out near its own level.
TEST (AutoGainRunaway, WhatTheChainTakesAwayBesidesCompressionIsNotMadeUp)
{
    struct Case
    {
        const char* name;
        std::function<float (int sample)> signal;
        int automateRatioEveryBlocks;
    };
    const double rate = 44100.0;
    const auto sine = [rate] (float amplitude, double frequency, int sample)
    { return amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * sample / rate)); };
    const Case cases[] = {
        { "DC offset", [] (int) { return 0.5f; }, 0 },
        { "tone on a DC offset", [&] (int n) { return 0.3f + sine (0.1f, 440.0, n); }, 0 },
        { "tone over 8 Hz rumble", [&] (int n) { return sine (0.3f, 8.0, n) + sine (0.1f, 440.0, n); }, 0 },
        { "tone under Ratio automation", [&] (int n) { return sine (0.2f, 440.0, n); }, 16 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h (rate, 512);
        h.prepare();
        int sample = 0;
        const auto blocks = static_cast<int> (60.0 * rate / 512.0);
        for (int block = 0; block < blocks; ++block)
        {
            if (c.automateRatioEveryBlocks > 0 && block % c.automateRatioEveryBlocks == 0)
                h.set (ParameterIds::RatioKnob, static_cast<float> ((block / c.automateRatioEveryBlocks) % 6));
            juce::AudioBuffer<float> buffer (2, 512);
            for (int i = 0; i < 512; ++i, ++sample)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, c.signal (sample));
            h.process (buffer);
        }
        h.set (ParameterIds::RatioKnob, 3.0f);
        EXPECT_NEAR (toneGainDb (h, 100), 0.0f, 3.0f);
    }
}

namespace
{

// At 50 % mix with full drive and fixed make-up, so that a click takes both
// paths and shows where each plays it.
void setUpForClicks (ProcessorHarness& h, bool ultra)
{
    h.set (ParameterIds::drymixKnob, 50.0f);
    h.set (ParameterIds::ultraButton, ultra ? 1.0f : 0.0f);
    h.set (ParameterIds::AGButton, 0.0f);
    h.set (ParameterIds::driveKnob, 1.0f);
}

// Silence until the start-up or switch sequence, the gain ramps and the dry
// path's glide are done.
void settleInSilence (ProcessorHarness& h)
{
    for (int block = 0; block < 60; ++block)
    {
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        h.process (silence);
    }
}

// Feeds one click through the plug-in and returns the output.
std::vector<float> clickThrough (ProcessorHarness& h)
{
    std::vector<float> response;
    for (int block = 0; block < 4; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        if (block == 0)
        {
            buffer.setSample (0, 0, 0.5f);
            buffer.setSample (1, 0, 0.5f);
        }
        h.process (buffer);
        response.insert (response.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    return response;
}

void expectOneClickAt (const std::vector<float>& response, int latency)
{
    const auto peak = std::max_element (response.begin(), response.end(),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_NEAR (static_cast<int> (std::distance (response.begin(), peak)), latency, 1);

    // Nothing that looks like a second click away from the first.
    for (std::size_t i = 0; i < response.size(); ++i)
    {
        if (std::abs (static_cast<int> (i) - latency) > 8)
        {
            ASSERT_LT (std::abs (response[i]), 0.3f * std::abs (*peak)) << "sample " << i;
        }
    }
}

} // namespace

TEST (DryPath, AClickAtHalfMixArrivesOnceAtTheReportedLatency)
{
    const std::pair<double, bool> cases[] = { { 44100.0, false }, { 44100.0, true }, { 48000.0, false }, { 96000.0, false } };
    for (const auto& [rate, ultra] : cases)
    {
        SCOPED_TRACE (::testing::Message() << rate << " Hz, ultra " << ultra);
        ProcessorHarness h (rate, 512);
        setUpForClicks (h, ultra);
        h.prepare();
        settleInSilence (h);
        expectOneClickAt (clickThrough (h), h.processor->getLatencySamples());
    }
}

// The host learns a new latency through its message loop; by then both
// paths play the click there.
TEST (DryPath, AfterEachUltraToggleAClickArrivesOnceAtTheNewlyReportedLatency)
{
    ProcessorHarness h (44100.0, 512);
    setUpForClicks (h, false);
    h.prepare();
    settleInSilence (h);
    for (const bool ultra : { true, false, true })
    {
        SCOPED_TRACE (::testing::Message() << "ultra " << ultra);
        const int before = h.processor->getLatencySamples();
        h.set (ParameterIds::ultraButton, ultra ? 1.0f : 0.0f);
        settleInSilence (h);
        ASSERT_TRUE (pumpUntil ([&] { return h.processor->getLatencySamples() != before; }));
        expectOneClickAt (clickThrough (h), h.processor->getLatencySamples());
    }
}

TEST (BadInput, NotANumberOrInfinityIsForgottenWithinABlock)
{
    ProcessorHarness h (44100.0, 512);
    h.prepare();
    for (int block = 0; block < 20; ++block)
        h.processSine (0.2f);

    auto poisoned = h.sineBlock (0.2f);
    poisoned.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 200, std::numeric_limits<float>::infinity());
    h.process (poisoned);
    EXPECT_TRUE (allFinite (poisoned));

    for (int block = 0; block < 20; ++block)
    {
        const auto out = h.processSine (0.2f);
        ASSERT_TRUE (allFinite (out)) << block;
        EXPECT_GT (levelDb (out), -30.0f) << block;
    }
    EXPECT_TRUE (std::isfinite (h.processor->getGainReductionMeter().load()));
    EXPECT_TRUE (std::isfinite (h.processor->getMeterLevelsLeft()[1].load()));
}

TEST (PreFilter, LowPassStaysStableAboveHalfALowSampleRate)
{
    ProcessorHarness h (32000.0, 256);
    h.set (ParameterIds::lpKnob, 20000.0f);
    h.prepare();
    juce::Random random (7);
    for (int block = 0; block < 500; ++block)
    {
        juce::AudioBuffer<float> noise (2, 256);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                noise.setSample (c, i, random.nextFloat() - 0.5f);
        h.process (noise);
        ASSERT_TRUE (allFinite (noise)) << block;
        ASSERT_LT (noise.getMagnitude (0, 256), 10.0f) << block;
    }
}

namespace
{

// One block of a sine gone wild, as an upstream fault gives it.
struct Spike
{
    const char* name;
    std::function<void (juce::AudioBuffer<float>&)> apply;
};

void setEverywhere (juce::AudioBuffer<float>& buffer, int sample, float value)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.setSample (channel, sample, value);
}

const Spike spikes[] = {
    { "1e10", [] (auto& b) { setEverywhere (b, 100, 1.0e10f); } },
    { "1e19", [] (auto& b) { setEverywhere (b, 100, 1.0e19f); } },
    { "1e20", [] (auto& b) { setEverywhere (b, 100, 1.0e20f); } },
    { "1e30", [] (auto& b) { setEverywhere (b, 100, 1.0e30f); } },
    { "largest float", [] (auto& b) { setEverywhere (b, 100, std::numeric_limits<float>::max()); } },
    // An unstable filter: each sample 1.5 times the last until it overflows.
    { "growing to overflow", [] (auto& b)
      {
          float x = 0.2f;
          for (int i = 0; i < b.getNumSamples(); ++i, x *= 1.5f)
              setEverywhere (b, i, x);
      } },
};

struct SpikeCase
{
    int spike;
    float drive;
    double rate;
    bool autoGain;
};

std::ostream& operator<< (std::ostream& stream, const SpikeCase& c)
{
    return stream << spikes[c.spike].name << ", Drive " << c.drive << ", " << c.rate << " Hz, AUTOGAIN " << c.autoGain;
}

} // namespace

class HugeInput : public ::testing::TestWithParam<SpikeCase>
{
};

// A finite sample far above full scale, or a block that grows until it
// overflows: a few seconds later the plug-in sounds and meters as a twin that
// never saw it.
TEST_P (HugeInput, IsForgottenWithinSeconds)
{
    const auto c = GetParam();
    ProcessorHarness spiked (c.rate, 512), twin (c.rate, 512);
    for (auto* h : { &spiked, &twin })
    {
        h->set (ParameterIds::driveKnob, c.drive);
        h->set (ParameterIds::AGButton, c.autoGain ? 1.0f : 0.0f);
        h->prepare();
    }

    const auto blocksIn = [&c] (double seconds) { return static_cast<int> (seconds * c.rate / 512.0); };
    for (int block = 0; block < blocksIn (1.0); ++block)
        for (auto* h : { &spiked, &twin })
            h->processSine (0.2f);

    auto wild = spiked.sineBlock (0.2f);
    spikes[c.spike].apply (wild);
    spiked.process (wild);
    twin.processSine (0.2f);

    float spikedSquares = 0.0f, twinSquares = 0.0f;
    const int blocksAfter = blocksIn (4.0), measured = blocksIn (0.5);
    for (int block = 0; block < blocksAfter; ++block)
    {
        const auto spikedOut = spiked.processSine (0.2f);
        const auto twinOut = twin.processSine (0.2f);
        ASSERT_TRUE (allFinite (spikedOut)) << "block " << block;
        if (block >= blocksAfter - measured)
        {
            spikedSquares += std::pow (spikedOut.getRMSLevel (0, 0, 512), 2.0f);
            twinSquares += std::pow (twinOut.getRMSLevel (0, 0, 512), 2.0f);
        }
    }
    // The chain itself comes back exactly. AUTOGAIN's long average also
    // remembers how the compressor ducked after the spike, as it would after
    // a loud hit, and lets go of it over the next minute.
    const float marginDb = c.autoGain ? 1.0f : 0.05f;
    const auto spikedMeter = spiked.processor->getMeterLevelsLeft()[1].load();
    const auto twinMeter = twin.processor->getMeterLevelsLeft()[1].load();
    EXPECT_NEAR (juce::Decibels::gainToDecibels (spikedSquares) / 2.0f, juce::Decibels::gainToDecibels (twinSquares) / 2.0f, marginDb);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (spikedMeter), juce::Decibels::gainToDecibels (twinMeter), marginDb);
    EXPECT_NEAR (spiked.processor->getGainReductionMeter().load(), twin.processor->getGainReductionMeter().load(), 0.001f);
}

INSTANTIATE_TEST_SUITE_P (Spikes, HugeInput, ::testing::ValuesIn ([] {
                              std::vector<SpikeCase> cases;
                              for (int spike = 0; spike < static_cast<int> (std::size (spikes)); ++spike)
                                  for (const float drive : { 0.01f, 1.0f })
                                      for (const double rate : { 44100.0, 48000.0 })
                                          for (const bool autoGain : { true, false })
                                              cases.push_back ({ spike, drive, rate, autoGain });
                              return cases;
                          }()));

namespace
{

enum class PassMode
{
    powerOff,
    hostBypass
};

// Runs until the start-up sequence and any Ultra switch are done, then sends
// an impulse through power-off or bypassed blocks; returns the output of
// channel 0 and the latency reported before and after.
std::vector<float> passedImpulse (double rate, bool ultra, PassMode mode, int& latencyBefore, int& latencyAfter)
{
    ProcessorHarness h (rate, 512);
    h.set (ParameterIds::ultraButton, ultra ? 1.0f : 0.0f);
    h.prepare();
    for (int block = 0; block < 60; ++block)
        h.processSine (0.2f);
    latencyBefore = h.processor->getLatencySamples();
    if (mode == PassMode::powerOff)
        h.set (ParameterIds::powerButton, 0.0f);

    std::vector<float> response;
    for (int block = 0; block < 3; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        if (block == 1)
            setEverywhere (buffer, 0, 1.0f);
        juce::MidiBuffer midi;
        if (mode == PassMode::powerOff)
            h.processor->processBlock (buffer, midi);
        else
            h.processor->processBlockBypassed (buffer, midi);
        if (block > 0)
            response.insert (response.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    latencyAfter = h.processor->getLatencySamples();
    return response;
}

// The phase of a steady tone in one block, against a sine that started at sample 0.
float tonePhase (const juce::AudioBuffer<float>& block, long long firstSample, double frequency, double rate)
{
    double sinPart = 0.0, cosPart = 0.0;
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const auto angle = juce::MathConstants<double>::twoPi * frequency * static_cast<double> (firstSample + i) / rate;
        sinPart += block.getSample (0, i) * std::sin (angle);
        cosPart += block.getSample (0, i) * std::cos (angle);
    }
    return static_cast<float> (std::atan2 (cosPart, sinPart));
}

} // namespace

TEST (PassThrough, PowerOffAndHostBypassPlayAtTheReportedLatency)
{
    const std::pair<double, bool> settings[] = { { 44100.0, false }, { 44100.0, true }, { 48000.0, false },
                                                 { 48000.0, true }, { 96000.0, false } };
    for (const auto& [rate, ultra] : settings)
        for (const auto mode : { PassMode::powerOff, PassMode::hostBypass })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, ultra " << ultra
                                               << (mode == PassMode::powerOff ? ", power off" : ", bypassed"));
            int latencyBefore = -1, latencyAfter = -1;
            const auto response = passedImpulse (rate, ultra, mode, latencyBefore, latencyAfter);
            EXPECT_EQ (latencyAfter, latencyBefore);
            if (rate != 96000.0)
            {
                EXPECT_GT (latencyBefore, 0);
            }
            for (int i = 0; i < static_cast<int> (response.size()); ++i)
                ASSERT_EQ (response[static_cast<std::size_t> (i)], i == latencyBefore ? 1.0f : 0.0f) << "sample " << i;
        }
}

TEST (PassThrough, ToneKeepsItsPhaseWhenPowerGoesOff)
{
    const double rate = 44100.0, frequency = 1000.0;
    ProcessorHarness h (rate, 512);
    h.set (ParameterIds::ultraButton, 1.0f);
    h.prepare();
    const int blocksBefore = 200;
    juce::AudioBuffer<float> lastPowered;
    for (int block = 0; block < blocksBefore; ++block)
        lastPowered = h.processSine (0.2f, static_cast<float> (frequency));
    ASSERT_GT (h.processor->getLatencySamples(), 30);

    h.set (ParameterIds::powerButton, 0.0f);
    const auto firstOff = h.processSine (0.2f, static_cast<float> (frequency));

    const float before = tonePhase (lastPowered, (blocksBefore - 1) * 512LL, frequency, rate);
    const float after = tonePhase (firstOff, blocksBefore * 512LL, frequency, rate);
    const float difference = std::remainder (after - before, juce::MathConstants<float>::twoPi);
    EXPECT_NEAR (difference, 0.0f, 0.1f) << "a shift of " << difference / (juce::MathConstants<float>::twoPi * frequency / rate)
                                         << " samples";
}
