// Behaviour where the straightforward chain would misbehave: runaway
// make-up, a dry path out of line with the wet one, a poisoned model state
// and an unstable pre-filter.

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

// Feeds one click through the plug-in at 50 % mix and returns the output.
std::vector<float> clickResponse (double rate, bool ultra, int& reportedLatency)
{
    ProcessorHarness h (rate, 512);
    h.set (ParameterIds::drymixKnob, 50.0f);
    h.set (ParameterIds::ultraButton, ultra ? 1.0f : 0.0f);
    h.set (ParameterIds::AGButton, 0.0f);
    h.set (ParameterIds::driveKnob, 1.0f);
    h.prepare();
    // Silence until the start-up sequence and the gain ramps are done.
    for (int block = 0; block < 60; ++block)
    {
        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        h.process (silence);
    }
    reportedLatency = h.processor->getLatencySamples();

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

} // namespace

TEST (DryPath, AClickAtHalfMixArrivesOnceAtTheReportedLatency)
{
    const std::pair<double, bool> cases[] = { { 44100.0, false }, { 44100.0, true }, { 48000.0, false }, { 96000.0, false } };
    for (const auto& [rate, ultra] : cases)
    {
        SCOPED_TRACE (::testing::Message() << rate << " Hz, ultra " << ultra);
        int latency = -1;
        const auto response = clickResponse (rate, ultra, latency);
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
