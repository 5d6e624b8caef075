// The measured goals of the committed models, run through LstmModel at 88.2 kHz.

#include "CommittedModelTexts.h"
#include "sound/Evaluation.h"
#include "sound/ModelCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vellumor;
using namespace vellumor::sound;

namespace
{

// Each instance takes one setting number; SetUp loads that setting's committed model, and
// setting() and run() derive from the same GetParam(), so every test sees a model together with
// its own panel setting.
class ModelGoals : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        const auto text = vellumor::testing::readModelText (GetParam());
        // A fatal failure in SetUp skips the test body, so an empty text stops here, before
        // loadModel is given it and before any test uses model.
        ASSERT_FALSE (text.empty());
        model = loadModel (text);
    }

    Setting setting() const { return Setting::fromTextNumber (GetParam()); }
    // Each call builds a Runner over the one model that SetUp loaded.
    Runner run() { return modelRunner (*model); }

    std::unique_ptr<LstmModel> model;
};

} // namespace

TEST_P (ModelGoals, StaticCurveFollowsTheReference)
{
    const auto reference = referenceRunner (calibrateReference (setting()));
    // Pairs of frequency and allowed dB error: a level 0.3 dB off the reference fails at 1 kHz but
    // passes at 100 Hz or 10 kHz.
    const std::pair<double, double> tolerances[] = { { 1000.0, 0.25 }, { 100.0, 1.0 }, { 10000.0, 1.0 } };
    for (const auto& [frequency, toleranceDb] : tolerances)
    {
        const auto comparison = compareStaticCurves (run(), reference, frequency);
        for (std::size_t i = 0; i < comparison.levelsDb.size(); ++i)
            EXPECT_NEAR (comparison.modelDb[i], comparison.referenceDb[i], toleranceDb)
                << frequency << " Hz at " << comparison.levelsDb[i] << " dBFS";
    }
}

TEST_P (ModelGoals, AttackAndReleaseMeetThePanel)
{
    // The auto-release flag asks measureTiming for the burst and passage releases, which are
    // checked below.
    const auto timing = measureTiming (run(), setting().isAutoRelease());
    if (setting().hasReachableAttack())
    {
        EXPECT_NEAR (timing.attackSeconds, setting().panelAttack(), 0.1 * setting().panelAttack());
    }
    else
    {
        // Below 1 ms the measure sees the sine's first peak; the model must
        // match the reference's own 50 or 500 microseconds.
        const auto referenceAttack = measureTiming (referenceRunner (calibrateReference (setting())), false).attackSeconds;
        // Without a reachable panel attack, the model is held within 10 % of the reference's own
        // measured attack rather than the panel value.
        EXPECT_NEAR (timing.attackSeconds, referenceAttack, 0.1 * referenceAttack);
        // With ratio 0 the attack must also stay at or under fastAttackBoundSeconds.
        if (setting().ratio == 0)
        {
            EXPECT_LE (timing.attackSeconds, fastAttackBoundSeconds);
        }
    }

    if (setting().isAutoRelease())
    {
        // Each of the three auto releases must lie within 0.1 to 1.5 s, and the next two lines
        // require the order burst < release < passage.
        for (double release : { timing.releaseSeconds, timing.burstReleaseSeconds, timing.passageReleaseSeconds })
        {
            EXPECT_GE (release, 0.1);
            EXPECT_LE (release, 1.5);
        }
        EXPECT_GT (timing.passageReleaseSeconds, timing.releaseSeconds);
        EXPECT_GT (timing.releaseSeconds, timing.burstReleaseSeconds);
    }
    else
    {
        // Within 10 % of nominal: a 0.5 s release passes anywhere from 0.45 to 0.55 s.
        EXPECT_NEAR (timing.releaseSeconds, setting().nominalRelease(), 0.1 * setting().nominalRelease());
    }
}

TEST_P (ModelGoals, SineStaysCleanWithoutDc)
{
    // At each of -10, 0 and +6 dBFS, THD must stay under 0.05 % and DC under 1e-5.
    for (double level : { -10.0, 0.0, 6.0 })
    {
        const auto distortion = measureDistortion (run(), level);
        EXPECT_LT (distortion.thd, 0.0005) << level << " dBFS";
        EXPECT_LT (std::abs (distortion.dc), 1e-5) << level << " dBFS";
    }
}

TEST_P (ModelGoals, NoiseBurstStaysBoundedAndDecays)
{
    const auto result = runNoiseBurst (run(), setting().isAutoRelease());
    EXPECT_TRUE (result.finite);
    // The gain may exceed unity by at most 1 %.
    EXPECT_LE (result.largestGain, 1.01);
    EXPECT_LT (result.largestSilentOutput, 1e-6);
    // The envelope has let go: a quiet sine passes at unity again.
    EXPECT_NEAR (result.gainAfterSilenceDb, 0.0, 0.05);
}

// Near the top of a slow wave, and on a steady level, the rectified input sits
// at the caught peak: the gain must hold still there, without a jump of its
// own from one sample to the next.
TEST_P (ModelGoals, GainHoldsStillWhereTheInputMeetsTheCaughtPeak)
{
    // Converts seconds to a sample index at designSampleRate, truncating toward zero.
    const auto sampleAt = [] (double seconds) { return static_cast<std::size_t> (seconds * designSampleRate); };
    struct Signal
    {
        const char* name;
        std::function<double (double seconds)> value;
    };
    const Signal signals[] = {
        { "25 Hz sine at 0 dBFS", [] (double t) { return std::sin (2.0 * M_PI * 25.0 * t); } },
        { "40 Hz sine at -3 dBFS", [] (double t) { return 0.708 * std::sin (2.0 * M_PI * 40.0 * t); } },
        { "steady level of 0.68", [] (double) { return 0.68; } },
        { "slow rise to 0.9", [] (double t) { return 0.9 * std::min (1.0, t / 0.5); } },
    };
    for (const auto& signal : signals)
    {
        SCOPED_TRACE (signal.name);
        std::vector<float> input (sampleAt (0.6));
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] = static_cast<float> (signal.value (static_cast<double> (i) / designSampleRate));
        const auto output = run() (input);

        double largestStepDb = 0.0, previousGainDb = 0.0;
        bool havePrevious = false;
        // The first 0.1 s is skipped so that start-up does not count; the slow rise reaches 0.3
        // only at about 0.17 s (0.9 × t / 0.5 = 0.3).
        for (std::size_t i = sampleAt (0.1); i < input.size(); ++i)
        {
            // Near zero crossings the output/input ratio is unreliable, so those samples are left
            // out, and the chain of steps restarts so that no step spans the gap.
            if (std::abs (input[i]) < 0.3f)
            {
                havePrevious = false;
                continue;
            }
            // The abs keeps the logarithm defined through the sine's negative half.
            const double gainDb = 20.0 * std::log10 (std::abs (static_cast<double> (output[i]) / input[i]));
            if (havePrevious)
                largestStepDb = std::max (largestStepDb, std::abs (gainDb - previousGainDb));
            previousGainDb = gainDb;
            havePrevious = true;
        }
        // No single step between neighbouring counted samples may reach 0.05 dB.
        EXPECT_LT (largestStepDb, 0.05);
    }
}

// Range is half-open, so instances run for settings 1 through settingCount.
INSTANTIATE_TEST_SUITE_P (AllSettings, ModelGoals, ::testing::Range (1, settingCount + 1));
