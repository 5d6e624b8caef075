#include "processor/Voicing.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace vellumor;

TEST (Voicing, RowsAndBothUltraColumnsOfTheTable)
{
    struct Case
    {
        float ratio, decay;
        float makeupOffsetDb, highShelfQ, gainUltraOff, gainUltraOn;
    };
    const Case cases[] = {
        { 0, 0, 0.91413f, 0.3818f, 2.69247f, 1.8528f },
        { 1, 2, 2.14771f, 0.3818f, 1.54906f, 1.5644f },  // Ultra on above off
        { 2, 1, 4.05596f, 0.3818f, 1.0f, 1.0f },         // Ratio and Decay Time swapped
        { 2, 5, -2.26733f, 0.3818f, 1.61659f, 1.37f },   // the only negative offset
        { 3, 3, 3.56908f, 0.3818f, 1.41107f, 1.0f },     // the defaults
        { 4, 1, 3.76679f, 1.16053f, 1.30374f, 1.0f },    // one of the two steeper shelves
        { 4, 2, 4.01101f, 1.16053f, 1.53337f, 1.0f },
        { 5, 5, 2.88989f, 0.3818f, 1.0f, 1.0f },
        { 2.5f, 0, 2.5f, 0.3818f, 1.0f, 1.0f },          // off the steps: neutral
        { 0, 6, 2.5f, 0.3818f, 1.0f, 1.0f },
        { -1, 3, 2.5f, 0.3818f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
        for (const bool ultra : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "Ratio " << c.ratio << ", Decay " << c.decay << ", Ultra " << ultra);
            const auto voicing = voicingFor (c.ratio, c.decay, ultra);
            EXPECT_EQ (voicing.makeupOffsetDb, c.makeupOffsetDb);
            EXPECT_EQ (voicing.highShelfQ, c.highShelfQ);
            EXPECT_EQ (voicing.highShelfGain, ultra ? c.gainUltraOn : c.gainUltraOff);
        }
}

namespace
{

double magnitude (const BiquadCoefficients& coefficients, double frequency, double sampleRate)
{
    return juce::dsp::IIR::Coefficients<float> (coefficients).getMagnitudeForFrequency (frequency, sampleRate);
}

} // namespace

// A peak of 1.2957 leaves the lowest frequencies alone; a low shelf of 1.35
// lifts them all.
TEST (Voicing, LowBandIsAPeakUpTo48kHzOrInUltraAndALowShelfAboveWithoutIt)
{
    struct Case
    {
        double rate;
        bool ultra, shelf;
    };
    const Case cases[] = {
        { 44100.0, false, false }, { 48000.0, false, false }, { 44100.0, true, false },
        { 48001.0, false, true },  { 88200.0, false, true },  { 96000.0, false, true },
        { 96000.0, true, false },  { 32000.0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, Ultra " << c.ultra);
        const auto coefficients = lowBandCoefficients (c.rate, c.ultra);
        const double lowest = magnitude (coefficients, 2.0, c.rate);
        if (c.shelf)
        {
            EXPECT_NEAR (lowest, 1.35, 0.02);
        }
        else
        {
            EXPECT_NEAR (lowest, 1.0, 0.02);
            EXPECT_NEAR (magnitude (coefficients, 62.8151, c.rate), 1.2957, 1.0e-3);
        }
        EXPECT_NEAR (magnitude (coefficients, 5000.0, c.rate), 1.0, 0.01);
    }
}

// The shelf is flat below, reaches the voicing's gain at the top, and is
// halfway there (in dB) at 7986.83 Hz.
TEST (Voicing, HighShelfCarriesTheVoicingsGainAndQ)
{
    for (const double rate : { 44100.0, 96000.0 })
        for (const bool ultra : { false, true })
        {
            const auto voicing = voicingFor (0, 0, ultra);
            SCOPED_TRACE (::testing::Message() << rate << " Hz, gain " << voicing.highShelfGain);
            const auto coefficients = highShelfCoefficients (rate, voicing);
            EXPECT_NEAR (magnitude (coefficients, 20.0, rate), 1.0, 1.0e-3);
            EXPECT_NEAR (magnitude (coefficients, rate / 2.0, rate), voicing.highShelfGain, 1.0e-3);
            EXPECT_NEAR (magnitude (coefficients, 7986.83, rate), std::sqrt (voicing.highShelfGain), 1.0e-3);
        }

    // Ratio 4, Decay Time 1 is one of the two steeper shelves: an octave
    // above the corner it is nearer its full gain than a gentle one would be.
    auto steep = voicingFor (4, 1, false);
    auto gentle = steep;
    gentle.highShelfQ = voicingFor (3, 3, false).highShelfQ;
    const double octaveUp = 2.0 * 7986.83;
    EXPECT_GT (magnitude (highShelfCoefficients (48000.0, steep), octaveUp, 48000.0),
               magnitude (highShelfCoefficients (48000.0, gentle), octaveUp, 48000.0) + 0.02);
}

namespace
{

// Both poles inside the unit circle, normalised as the filter normalises them.
bool hasStablePoles (const BiquadCoefficients& coefficients)
{
    const float a0Inverse = 1.0f / coefficients[3];
    const float a1 = coefficients[4] * a0Inverse, a2 = coefficients[5] * a0Inverse;
    return std::abs (a2) < 1.0f && std::abs (a1) < 1.0f + a2;
}

} // namespace

// Every voicing filter stays stable at every rate a host may run. From 16 kHz
// up the shelf keeps its fixed corner bit for bit; below, where its corner
// would reach half the rate (15,974 Hz is just above twice the corner, and
// unstable in float), it is flat.
TEST (Voicing, FiltersStayStableAtEveryRateAndTheShelfIsFlatBelow16kHz)
{
    using Make = juce::dsp::IIR::ArrayCoefficients<float>;
    const double rates[] = { 8000.0,  11025.0, 12000.0, 15974.0, 15999.0, 16000.0, 22050.0,
                             32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    for (const double rate : rates)
        for (const bool ultra : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, Ultra " << ultra);
            EXPECT_TRUE (hasStablePoles (lowBandCoefficients (rate, ultra)));
            for (int ratio = -1; ratio <= 5; ++ratio) // -1: the neutral voicing
                for (int decay = 0; decay <= 5; ++decay)
                {
                    SCOPED_TRACE (::testing::Message() << "Ratio " << ratio << ", Decay " << decay);
                    const auto voicing = voicingFor (static_cast<float> (ratio), static_cast<float> (decay), ultra);
                    const auto shelf = highShelfCoefficients (rate, voicing);
                    EXPECT_TRUE (hasStablePoles (shelf));
                    if (rate >= 16000.0)
                    {
                        EXPECT_EQ (shelf, Make::makeHighShelf (rate, 7986.83f, voicing.highShelfQ, voicing.highShelfGain));
                    }
                    else
                    {
                        for (const double frequency : { 20.0, 1000.0, 0.45 * rate })
                            EXPECT_NEAR (magnitude (shelf, frequency, rate), 1.0, 1.0e-6) << frequency << " Hz";
                    }
                }
        }
}
