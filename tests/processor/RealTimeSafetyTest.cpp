// Counts heap allocations made while blocks are processed.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> countingAllocations { false };
std::atomic<int> allocationCount { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (countingAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

using namespace vellumor;
using namespace vellumor::testing;

TEST (RealTimeSafety, ProcessingAllocatesNothingOncePrepared)
{
    const HostSetup setups[] = { { 44100.0, false, 2 }, { 48000.0, true, 2 }, { 96000.0, false, 2 }, { 44100.0, false, 1 } };
    for (const auto& c : setups)
    {
        SCOPED_TRACE (::testing::Message() << c);
        ProcessorHarness h (c.rate, 512, c.channels);
        h.set (ParameterIds::ultraButton, c.ultra ? 1.0f : 0.0f);
        h.prepare();
        std::vector<juce::AudioBuffer<float>> blocks;
        for (int block = 0; block < 300; ++block)
            blocks.push_back (h.sineBlock (0.3f, 440.0f, block % 3 == 0 ? 512 : 300));

        // Every fifth block comes as the host's bypass would send it.
        allocationCount = 0;
        countingAllocations = true;
        juce::MidiBuffer midi;
        for (std::size_t block = 0; block < blocks.size(); ++block)
            if (block % 5 == 4)
                h.processor->processBlockBypassed (blocks[block], midi);
            else
                h.process (blocks[block]);
        countingAllocations = false;
        EXPECT_EQ (allocationCount.load(), 0);
    }
}
