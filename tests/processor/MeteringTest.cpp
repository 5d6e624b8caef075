#include "processor/AutoGainEstimator.h"
#include "processor/BlockRmsMeter.h"
#include "processor/GainReductionCurve.h"
#include "processor/RmsWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vellumor;

TEST (RmsWindow, LengthFollowsTheSampleRate)
{
    const std::pair<double, int> cases[] = { { 44100.0, 13230 }, { 48000.0, 14400 }, { 88200.0, 26460 }, { 96000.0, 28800 } };
    for (const auto& [rate, length] : cases)
    {
        RmsWindow window;
        window.prepare (rate);
        EXPECT_EQ (window.getLength(), length) << rate;
    }
}

// However low the rate, the window holds a sample: the last one pushed. Each
// window was prepared at 44.1 kHz first, and gets more pushes than the 13230
// samples that storage held, so a window that never wraps runs past it.
TEST (RmsWindow, KeepsAtLeastOneSample)
{
    for (const double rate : { 0.0, 1.0, 3.0 })
    {
        RmsWindow window;
        window.prepare (44100.0);
        window.prepare (rate);
        EXPECT_EQ (window.getLength(), 1) << rate;
        int wrongLevels = 0;
        for (int i = 0; i < 20000; ++i)
        {
            const float x = (i % 2 == 0 ? 0.25f : -0.5f) * static_cast<float> (i % 3 + 1);
            window.push (x);
            wrongLevels += window.getRms() != std::abs (x) ? 1 : 0;
        }
        EXPECT_EQ (wrongLevels, 0) << rate;
    }
}

TEST (RmsWindow, SlidesOverTheLastSamplesOnly)
{
    RmsWindow window;
    window.prepare (1000.0); // 300 samples
    for (int i = 0; i < 300; ++i)
        window.push (0.5f);
    EXPECT_NEAR (window.getRms(), 0.5f, 1.0e-5);
    for (int i = 0; i < 150; ++i)
        window.push (0.0f);
    EXPECT_NEAR (window.getRms(), std::sqrt (0.125f), 1.0e-5);
    for (int i = 0; i < 150; ++i)
        window.push (0.0f);
    // Float error in the running sum never makes the result not-a-number.
    EXPECT_NEAR (window.getRms(), 0.0f, 1.0e-3);
    EXPECT_FALSE (std::isnan (window.getRms()));
}

TEST (RmsWindow, RecoversFromASampleTooLoudForItsSum)
{
    // One square overflows the sum; the others swamp the smaller squares
    // in it. Either would leave a plain running sum wrong for good.
    for (const float spike : { std::numeric_limits<float>::max(), 1.0e20f, 1.0e6f, 1000.0f })
    {
        RmsWindow window;
        window.prepare (1000.0); // 300 samples
        for (int i = 0; i < 100; ++i)
            window.push (0.25f);
        window.push (spike);
        for (int i = 0; i < 599; ++i)
            window.push (0.25f);
        EXPECT_NEAR (window.getRms(), 0.25f, 1.0e-5f) << spike;
    }
}

TEST (BlockRmsMeter, EntryCountAndLevel)
{
    struct Case
    {
        float rate, blockSize;
        std::size_t entries;
    };
    for (const auto& c : { Case { 44100.0f, 512.0f, 25 }, Case { 48000.0f, 512.0f, 28 }, Case { 48000.0f, 256.0f, 56 },
                           Case { 48000.0f, 1024.0f, 14 }, Case { 44100.0f, 16384.0f, 0 } })
    {
        BlockRmsMeter meter;
        meter.prepare (c.rate, c.blockSize, 300);
        EXPECT_EQ (meter.getNumEntries(), c.entries) << c.rate << "/" << c.blockSize;
    }

    BlockRmsMeter meter;
    meter.prepare (44100.0f, 512.0f, 300);
    for (int block = 0; block < 24; ++block)
        meter.push (0.7071f);
    EXPECT_LT (meter.getRms(), 0.7071f); // one entry still empty
    meter.push (0.7071f);
    EXPECT_NEAR (meter.getRms() * 8.0f, 5.66f, 0.01f);

    BlockRmsMeter empty;
    empty.prepare (44100.0f, 16384.0f, 300);
    empty.push (1.0f);
    EXPECT_EQ (empty.getRms(), 0.0f);
}

TEST (GainReductionCurve, Values)
{
    // Silence on both sides at Drive 0.01 and 0 dB input trim (exponent 0.2066).
    EXPECT_NEAR (gainReductionTarget (0.0f, 0.0f, 0.2066f), 0.976f, 1.0e-3);
    // The output well below the input's power curve: no level, no reduction shown.
    EXPECT_EQ (gainReductionTarget (0.5f, 0.1f, 0.2066f), 0.0f);
    // A hot output saturates at 1.
    EXPECT_EQ (gainReductionTarget (0.001f, 1.0e6f, 2.0f), 1.0f);
    // A larger exponent bends the same level further down.
    EXPECT_LT (gainReductionTarget (0.1f, 0.1f, 1.4f), gainReductionTarget (0.1f, 0.1f, 0.2f));
}

namespace
{

juce::AudioBuffer<float> steadyBlock (float level, int channels = 2, int samples = 512)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, (i % 2 == 0 ? level : -level));
    return buffer;
}

} // namespace

TEST (AutoGainEstimator, MovesFivePercentTowardTheAverageEvery200Blocks)
{
    AutoGainEstimator estimator;
    const auto input = steadyBlock (0.5f);
    const auto processed = steadyBlock (0.5f * juce::Decibels::decibelsToGain (-6.0f));
    for (int block = 0; block < 199; ++block)
        estimator.update (input, processed);
    EXPECT_EQ (estimator.getValueDb(), 0.0f);
    estimator.update (input, processed);
    EXPECT_NEAR (estimator.getValueDb(), 0.3f, 1.0e-3);
    for (int block = 0; block < 200; ++block)
        estimator.update (input, processed);
    EXPECT_NEAR (estimator.getValueDb(), 0.3f + 0.05f * (6.0f - 0.3f), 1.0e-3);
}

TEST (AutoGainEstimator, BlocksWithoutSamplesCountAtTheFloorOnBothSides)
{
    AutoGainEstimator estimator;
    const juce::AudioBuffer<float> empty (2, 0);
    const auto input = steadyBlock (0.5f);
    const auto processed = steadyBlock (0.5f * juce::Decibels::decibelsToGain (-6.0f));

    // 100 blocks 6 dB apart, then 100 without samples: -100 dB on both sides,
    // no difference, but each counts toward the 200.
    for (int block = 0; block < 100; ++block)
        estimator.update (input, processed);
    for (int block = 0; block < 99; ++block)
        estimator.update (empty, empty);
    EXPECT_EQ (estimator.getValueDb(), 0.0f);
    estimator.update (empty, empty);
    EXPECT_NEAR (estimator.getValueDb(), 0.05f * 3.0f, 1.0e-3);
}

TEST (AutoGainEstimator, EmptyAndSilentBlocksCountAtTheFloor)
{
    AutoGainEstimator estimator;
    const juce::AudioBuffer<float> empty (2, 0);
    const auto loud = steadyBlock (1.0f);
    // Input at 0 dB, processed side at the -100 dB floor: 100 dB of reduction.
    for (int block = 0; block < 200; ++block)
        estimator.update (loud, empty);
    EXPECT_NEAR (estimator.getValueDb(), 5.0f, 1.0e-3);
}

TEST (AutoGainEstimator, ABlockTooLoudToMeasureIsLeftOut)
{
    AutoGainEstimator spiked, twin;
    const auto input = steadyBlock (0.5f);
    const auto processed = steadyBlock (0.25f);
    for (int block = 0; block < 100; ++block)
        for (auto* estimator : { &spiked, &twin })
            estimator->update (input, processed);

    // Its squares overflow: a level of infinity on both sides.
    const auto wild = steadyBlock (1.0e20f);
    spiked.update (wild, wild);
    spiked.update (wild, processed);

    for (int block = 0; block < 300; ++block)
        for (auto* estimator : { &spiked, &twin })
            estimator->update (input, processed);
    EXPECT_TRUE (std::isfinite (spiked.getValueDb()));
    EXPECT_EQ (spiked.getValueDb(), twin.getValueDb());
}
