// Counts heap allocations made while blocks are processed.

#include "AllocationCounter.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace vellumor;
using namespace vellumor::testing;

TEST (RealTimeSafety, ProcessingAllocatesNothingOncePrepared)
{
    // Each setup gives the sample rate, whether Ultra is on, and the channel count. Only the last
    // runs mono.
    const HostSetup setups[] = { { 44100.0, false, 2 }, { 48000.0, true, 2 }, { 96000.0, false, 2 }, { 44100.0, false, 1 } };
    for (const auto& c : setups)
    {
        SCOPED_TRACE (::testing::Message() << c);
        ProcessorHarness h (c.rate, 512, c.channels);
        h.set (ParameterIds::ultraButton, c.ultra ? 1.0f : 0.0f);
        h.prepare();
        std::vector<juce::AudioBuffer<float>> blocks;
        // Blocks are built before counting starts so their own buffers are not counted. Every
        // third is 512 samples, the rest 300, never above the prepared 512.
        for (int block = 0; block < 300; ++block)
            blocks.push_back (h.sineBlock (0.3f, 440.0f, block % 3 == 0 ? 512 : 300));

        // Every fifth block comes as the host's bypass would send it.
        juce::MidiBuffer midi;
        const auto processAll = [&]
        {
            for (std::size_t block = 0; block < blocks.size(); ++block)
                if (block % 5 == 4)
                    h.processor->processBlockBypassed (blocks[block], midi);
                else
                    h.process (blocks[block]);
        };
        // Counts heap allocations made anywhere inside the lambda, across both the normal and
        // bypassed paths; any single one fails the setup.
        EXPECT_EQ (allocationsDuring (processAll), 0);
    }
}
