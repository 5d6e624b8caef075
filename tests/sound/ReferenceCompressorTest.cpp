/*
 * Checks the reference compressor on its own. The tests first evaluate the static gain formula at
 * fixed levels, then check that silence stays silent, that gain stays at or below unity, and that
 * the peak catcher decays as expected. Finally, for six panel settings, calibrateReference and
 * referenceRunner must measure the static curve and the panel timings within 1 %.
 */
#include "sound/Evaluation.h"
#include "sound/ModelCalibration.h"
#include "sound/ReferenceCompressor.h"

#include <gtest/gtest.h>

using namespace vellumor::sound;

TEST (StaticCurve, ThresholdRatioAndKnee)
{
    struct Case { double levelDb, gainDb; };
    // The cases imply a threshold of -20 dB, a 4:1 ratio and a 6 dB knee from -23 to -17; above
    // the knee the gain is -(3/4)(level + 20), for example -10 dB gives -7.5.
    const Case cases[] = {
        { -60.0, 0.0 },  { -23.0, 0.0 },    // below the knee
        { -20.0, -0.5625 },                  // knee centre: (1/4 - 1) * 3^2 / 12
        { -17.0, -2.25 }, { -10.0, -7.5 },  // knee top and above: 3/4 dB per dB
        { 0.0, -15.0 },   { 6.0, -19.5 },
    };
    // The 1e-12 tolerance demands the formula's exact values.
    for (const auto& c : cases)
        EXPECT_NEAR (staticGainDb (c.levelDb), c.gainDb, 1e-12) << c.levelDb;

    // Continuous at both knee edges.
    for (double edge : { -23.0, -17.0 })
        EXPECT_NEAR (staticGainDb (edge - 1e-9), staticGainDb (edge + 1e-9), 1e-6);
}

TEST (ReferenceCompressor, SilenceStaysSilentAndGainNeverExceedsOne)
{
    // The tight EXPECT_EQ requires silence to give exactly zero, not a tiny residue.
    ReferenceCompressor compressor ({ 0.01, 0.1, false }, 1.0);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ (compressor.processSample (0.0), 0.0);

    // The input steps from -40 dBFS up to +6 and back, so the gain is checked through both attack
    // and release.
    const auto input = steppedSine (1000.0, { { -40.0, 0.1 }, { 6.0, 0.2 }, { -40.0, 0.3 } });
    const auto output = compressor.process (input);
    EXPECT_LE (largestSampleGain (input, output, 1e-6f), 1.0);
}

TEST (ReferenceCompressor, PeakCatcherHoldsPeaksAndFallsTowardTheInputWithItsTimeConstant)
{
    // After a peak of 0.5, a lower steady input for one time constant: the
    // caught peak falls toward it, not toward 0.
    for (double below : { 0.0, 0.2 })
    {
        SCOPED_TRACE (below);
        // Attack and release so fast that the envelope is the caught peak.
        ReferenceCompressor compressor ({ 1e-9, 1e-9, false }, 1.0);
        // A single negative sample is caught at its magnitude, 0.5.
        compressor.processSample (-0.5);
        EXPECT_DOUBLE_EQ (compressor.getEnvelope(), 0.5);
        const auto samples = int (peakDecaySeconds * designSampleRate);
        for (int i = 0; i < samples; ++i)
            compressor.processSample (i % 2 == 0 ? below : -below);
        EXPECT_NEAR (compressor.getEnvelope(), below + (0.5 - below) * std::exp (-1.0), 1e-3);
    }
}

class ReferenceSetting : public ::testing::TestWithParam<int>
{
};

TEST_P (ReferenceSetting, ReadsSinePeaksAndMeetsPanelTimes)
{
    const auto setting = Setting::fromTextNumber (GetParam());
    const auto reference = calibrateReference (setting);
    const auto run = referenceRunner (reference);

    const auto levels = staticCurveLevelsDb();
    // At 1 kHz the measured static gains must be within 0.05 dB of staticGainDb at each level.
    const auto gains = measureStaticGains (run, 1000.0, levels);
    for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR (gains[i], staticGainDb (levels[i]), 0.05) << levels[i] << " dBFS";

    const auto timing = measureTiming (run, setting.isAutoRelease());
    if (setting.hasReachableAttack())
        EXPECT_NEAR (timing.attackSeconds, setting.panelAttack(), 0.01 * setting.panelAttack());
    else
        EXPECT_LT (timing.attackSeconds, 1.5e-3);
    if (setting.isAutoRelease())
    {
        EXPECT_NEAR (timing.burstReleaseSeconds, autoFastReleaseSeconds, 0.01 * autoFastReleaseSeconds);
        // Passage release must exceed twice the burst release, which is itself held to
        // autoFastReleaseSeconds.
        EXPECT_GT (timing.passageReleaseSeconds, 2.0 * timing.burstReleaseSeconds);
    }
    else
    {
        EXPECT_NEAR (timing.releaseSeconds, setting.nominalRelease(), 0.01 * setting.nominalRelease());
    }
}

// The corners and the defaults of the panel.
INSTANTIATE_TEST_SUITE_P (Corners, ReferenceSetting, ::testing::Values (1, 6, 8, 22, 31, 36));
