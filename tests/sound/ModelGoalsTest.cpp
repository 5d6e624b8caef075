// The measured goals of the committed models, run through LstmModel at 88.2 kHz.

#include "ModelTexts.h"
#include "sound/Evaluation.h"
#include "sound/ModelCalibration.h"

#include <gtest/gtest.h>

using namespace vellumor;
using namespace vellumor::sound;

namespace
{

class ModelGoals : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        const auto text = vellumor::testing::readModelText (GetParam());
        ASSERT_FALSE (text.empty());
        model = loadModel (text);
    }

    Setting setting() const { return Setting::fromTextNumber (GetParam()); }
    Runner run() { return modelRunner (*model); }

    std::unique_ptr<LstmModel> model;
};

} // namespace

TEST_P (ModelGoals, StaticCurveFollowsTheReference)
{
    const auto reference = referenceRunner (calibrateReference (setting()));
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
        EXPECT_NEAR (timing.attackSeconds, referenceAttack, 0.1 * referenceAttack);
        if (setting().ratio == 0)
        {
            EXPECT_LE (timing.attackSeconds, fastAttackBoundSeconds);
        }
    }

    if (setting().isAutoRelease())
    {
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
        EXPECT_NEAR (timing.releaseSeconds, setting().nominalRelease(), 0.1 * setting().nominalRelease());
    }
}

TEST_P (ModelGoals, SineStaysCleanWithoutDc)
{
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
    EXPECT_LE (result.largestGain, 1.01);
    EXPECT_LT (result.largestSilentOutput, 1e-6);
    // The envelope has let go: a quiet sine passes at unity again.
    EXPECT_NEAR (result.gainAfterSilenceDb, 0.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P (AllSettings, ModelGoals, ::testing::Range (1, settingCount + 1));
