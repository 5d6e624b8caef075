// The measured goals through the whole processor at 44.1 kHz, where the
// models run 2x oversampled. The chain's filters and make-up change levels,
// so gain reduction is compared, not absolute level.

#include "ProcessorHarness.h"
#include "sound/Evaluation.h"
#include "sound/ModelCalibration.h"

#include <gtest/gtest.h>

using namespace vellumor;
using namespace vellumor::sound;
using vellumor::testing::ProcessorHarness;

namespace
{

constexpr int blockSize = 512;

// Runs a signal made at 88.2 kHz through a fresh processor at 44.1 kHz (every
// other sample) and returns the output at 88.2 kHz, each sample held twice and
// the processor's latency taken out. Full drive and fixed make-up, so that the
// models see the input's level.
Runner processorRunner (const Setting& setting)
{
    return [setting] (const std::vector<float>& input) {
        ProcessorHarness harness (designSampleRate / 2.0, blockSize, 1);
        harness.set ("RatioKnob", float (setting.ratio));
        harness.set ("DecayKnob", float (setting.decay));
        harness.set ("driveKnob", 1.0f);
        harness.set ("AGButton", 0.0f);
        harness.prepare();

        const int latency = harness.processor->getLatencySamples();
        const int length = int (input.size() / 2);
        std::vector<float> processed;
        for (int start = 0; start < length + latency; start += blockSize)
        {
            juce::AudioBuffer<float> buffer (1, blockSize);
            for (int i = 0; i < blockSize; ++i)
            {
                const auto n = std::size_t (2 * (start + i));
                buffer.setSample (0, i, n < input.size() ? input[n] : 0.0f);
            }
            harness.process (buffer);
            processed.insert (processed.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        std::vector<float> output (input.size());
        for (std::size_t n = 0; n < output.size(); ++n)
            output[n] = processed[n / 2 + std::size_t (latency)];
        return output;
    };
}

// Gain changes relative to the quietest level.
std::vector<double> relativeTo (const std::vector<double>& gainsDb)
{
    std::vector<double> relative;
    for (double g : gainsDb)
        relative.push_back (g - gainsDb.front());
    return relative;
}

class ProcessorGoals : public ::testing::TestWithParam<int>
{
protected:
    Setting setting() const { return Setting::fromTextNumber (GetParam()); }
};

} // namespace

TEST_P (ProcessorGoals, GainReductionFollowsTheReference)
{
    const auto reference = referenceRunner (calibrateReference (setting()));
    const auto levels = staticCurveLevelsDb();
    const std::pair<double, double> tolerances[] = { { 1000.0, 0.25 }, { 100.0, 1.0 }, { 10000.0, 1.0 } };
    for (const auto& [frequency, toleranceDb] : tolerances)
    {
        const auto processed = relativeTo (measureStaticGains (processorRunner (setting()), frequency, levels));
        const auto expected = relativeTo (measureStaticGains (reference, frequency, levels));
        for (std::size_t i = 0; i < levels.size(); ++i)
            EXPECT_NEAR (processed[i], expected[i], toleranceDb) << frequency << " Hz at " << levels[i] << " dBFS";
    }
}

TEST_P (ProcessorGoals, AttackAndReleaseMeetThePanel)
{
    const auto timing = measureTiming (processorRunner (setting()), setting().isAutoRelease());
    if (setting().hasReachableAttack())
        EXPECT_NEAR (timing.attackSeconds, setting().panelAttack(), 0.1 * setting().panelAttack());
    else
        EXPECT_LT (timing.attackSeconds, 1.5e-3);

    if (setting().isAutoRelease())
    {
        EXPECT_GE (timing.burstReleaseSeconds, 0.1);
        EXPECT_LE (timing.passageReleaseSeconds, 1.5);
        EXPECT_GT (timing.passageReleaseSeconds, timing.burstReleaseSeconds);
    }
    else
    {
        EXPECT_NEAR (timing.releaseSeconds, setting().nominalRelease(), 0.1 * setting().nominalRelease());
    }
}

TEST_P (ProcessorGoals, SineStaysCleanWithoutDc)
{
    for (double level : { -10.0, 0.0, 6.0 })
    {
        const auto distortion = measureDistortion (processorRunner (setting()), level);
        EXPECT_LT (distortion.thd, 0.0005) << level << " dBFS";
        // The resampled chain leaves a DC near -90 dBFS; the models alone stay below 1e-5.
        EXPECT_LT (std::abs (distortion.dc), 1e-4) << level << " dBFS";
    }
}

TEST_P (ProcessorGoals, NoiseBurstStaysFiniteAndDiesAway)
{
    const auto result = runNoiseBurst (processorRunner (setting()), setting().isAutoRelease());
    EXPECT_TRUE (result.finite);
    EXPECT_LT (result.finalSilentOutput, 1e-6); // once the filters' tails have died away
}

INSTANTIATE_TEST_SUITE_P (AllSettings, ProcessorGoals, ::testing::Range (1, settingCount + 1));
