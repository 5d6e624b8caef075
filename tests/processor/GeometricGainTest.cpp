// The gain that Drive and its make-up ramp with.

#include "processor/GeometricGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vellumor;

namespace
{

constexpr double sampleRate = 1000.0;
constexpr int rampSamples = 100; // 0.1 s

GeometricGain preparedGain (float first)
{
    GeometricGain gain;
    gain.prepare ({ sampleRate, 512, 1 });
    gain.setRampDurationSeconds (0.1);
    gain.setGainLinear (first);
    return gain;
}

// The gain on each of `n` samples of ones.
std::vector<float> gainsOver (GeometricGain& gain, int n)
{
    std::vector<float> samples (static_cast<std::size_t> (n), 1.0f);
    float* channels[] = { samples.data() };
    juce::dsp::AudioBlock<float> block (channels, 1, samples.size());
    gain.process (juce::dsp::ProcessContextReplacing<float> (block));
    return samples;
}

} // namespace

TEST (GeometricGain, FirstGainAppliesAtOnceAndLaterOnesRampByEqualRatios)
{
    auto gain = preparedGain (0.01f);
    EXPECT_FLOAT_EQ (gainsOver (gain, 1)[0], 0.01f);

    gain.setGainLinear (1.0f);
    const auto ramp = gainsOver (gain, rampSamples + 10);
    const float ratio = ramp[1] / ramp[0];
    for (int i = 1; i < rampSamples; ++i)
        EXPECT_NEAR (ramp[static_cast<std::size_t> (i)] / ramp[static_cast<std::size_t> (i - 1)], ratio, 1e-4f) << i;
    EXPECT_NEAR (ratio, std::pow (100.0f, 1.0f / rampSamples), 1e-4f);
    for (std::size_t i = rampSamples - 1; i < ramp.size(); ++i)
        EXPECT_FLOAT_EQ (ramp[i], 1.0f) << i;
}

// Drive falls and the make-up rises by the same decibels over the same ramp:
// their product holds still on every sample. Straight-line ramps would bulge
// to about 25 times the level halfway through a 40 dB change.
TEST (GeometricGain, OpposedRampsCancelOnEverySample)
{
    auto drive = preparedGain (1.0f);
    auto makeup = preparedGain (1.0f);
    drive.setGainLinear (0.01f);
    makeup.setGainLinear (100.0f);
    const auto driven = gainsOver (drive, rampSamples + 10);
    const auto madeUp = gainsOver (makeup, rampSamples + 10);
    for (std::size_t i = 0; i < driven.size(); ++i)
        EXPECT_NEAR (driven[i] * madeUp[i], 1.0f, 1e-3f) << i;
}

TEST (GeometricGain, SilenceIsHeldAtTheSmallestGainAndRampsBackFinite)
{
    auto gain = preparedGain (0.0f);
    EXPECT_FLOAT_EQ (gainsOver (gain, 1)[0], GeometricGain::smallestGain);
    gain.setGainLinear (1.0f);
    for (const float g : gainsOver (gain, rampSamples + 1))
    {
        EXPECT_TRUE (std::isfinite (g));
        EXPECT_GE (g, GeometricGain::smallestGain);
        EXPECT_LE (g, 1.0f);
    }
}
