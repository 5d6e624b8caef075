// A parameter change in the middle of a low tone: the output's waveform goes
// on without a step larger than its own.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

struct StepCase
{
    double rate;
    const char* id;
    float value;
};

std::ostream& operator<< (std::ostream& stream, const StepCase& c)
{
    return stream << c.id << " to " << c.value << " at " << c.rate << " Hz";
}

class ParameterStep : public ::testing::TestWithParam<StepCase>
{
protected:
    static constexpr int blockSize = 256;

    // The largest sample-to-sample step over `blocks` blocks of the tone.
    float largestJump (int blocks)
    {
        float largest = 0.0f;
        for (int block = 0; block < blocks; ++block)
        {
            auto buffer = h.sineBlock (0.05f, 50.0f, blockSize);
            h.process (buffer);
            for (int i = 0; i < blockSize; ++i)
            {
                largest = std::max (largest, std::abs (buffer.getSample (0, i) - lastSample));
                lastSample = buffer.getSample (0, i);
            }
        }
        return largest;
    }

    ProcessorHarness h { GetParam().rate, blockSize };
    float lastSample = 0.0f;
};

} // namespace

// A 50 Hz tone steps by little from sample to sample, so a switched filter,
// gain or delay shows at once. Half the dry path runs beside the processed one.
TEST_P (ParameterStep, ChangesTheOutputWithoutAStep)
{
    h.set (ParameterIds::drymixKnob, 50.0f);
    h.set (ParameterIds::driveKnob, 0.5f);
    h.prepare();
    largestJump (200); // the start-up fade and the ramps run out
    const float steady = largestJump (100);

    h.set (GetParam().id, GetParam().value);
    // The switch sequence's fades and the gain ramps move the level by at most
    // a quarter per block, so the steps grow by little.
    EXPECT_LT (largestJump (30), 1.5f * steady);
}

INSTANTIATE_TEST_SUITE_P (
    Changes, ParameterStep,
    ::testing::Values (StepCase { 44100.0, ParameterIds::RatioKnob, 1.0f }, StepCase { 96000.0, ParameterIds::RatioKnob, 1.0f },
                       StepCase { 44100.0, ParameterIds::DecayKnob, 0.0f }, StepCase { 96000.0, ParameterIds::DecayKnob, 0.0f },
                       StepCase { 44100.0, ParameterIds::ultraButton, 1.0f }, StepCase { 96000.0, ParameterIds::ultraButton, 1.0f },
                       StepCase { 44100.0, ParameterIds::drymixKnob, 100.0f }, StepCase { 44100.0, ParameterIds::drymixKnob, 0.0f },
                       StepCase { 44100.0, ParameterIds::AGButton, 0.0f }));

// With AUTOGAIN on, the make-up answers Drive by 90 % of its decibels, so the
// output of a tone below the threshold moves by a tenth of Drive's change.
// Both ramp over the same 0.1 s; the level must travel there without a bulge.
TEST (DriveStep, OutputLevelGoesStraightToItsNewValue)
{
    struct Case
    {
        float from, to;
    };
    const Case cases[] = { { 1.0f, 0.01f }, { 0.01f, 1.0f }, { 0.5f, 0.1f }, { 0.1f, 0.5f } };
    // 10 ms blocks hold ten whole periods of a 1 kHz tone.
    constexpr int blockSize = 441;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "Drive " << c.from << " to " << c.to);
        ProcessorHarness h (44100.0, blockSize);
        h.set (ParameterIds::driveKnob, c.from);
        h.prepare();
        const auto nextLevel = [&h]
        {
            auto buffer = h.sineBlock (0.02f, 1000.0f);
            h.process (buffer);
            return levelDb (buffer);
        };
        for (int block = 0; block < 100; ++block)
            nextLevel();
        const float before = nextLevel();

        h.set (ParameterIds::driveKnob, c.to);
        std::vector<float> during;
        for (int block = 0; block < 30; ++block)
            during.push_back (nextLevel());
        const float after = during.back();

        EXPECT_NEAR (after - before, 0.1f * juce::Decibels::gainToDecibels (c.to / c.from), 0.5f);
        for (const float level : during)
        {
            EXPECT_LE (level, std::max (before, after) + 0.5f);
            EXPECT_GE (level, std::min (before, after) - 0.5f);
        }
    }
}
