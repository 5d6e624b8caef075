// A parameter change in the middle of a low tone: the output's waveform goes
// on without a step larger than its own.

#include "processor/ProcessorHarness.h"

#include <gtest/gtest.h>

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
