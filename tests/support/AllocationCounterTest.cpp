#include "AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <vector>

using vellumor::testing::allocationsDuring;

TEST (AllocationCounter, SeesTheFrameworksBuffersAndOperatorNew)
{
    // Guards the real-time tests against a counter that counts nothing. What
    // is allocated outlives the count: an optimiser may leave out an
    // allocation that nothing sees, and clang does.
    juce::AudioBuffer<float> buffer;
    EXPECT_GT (allocationsDuring ([&] { buffer.setSize (2, 1000); }), 0);
    std::vector<float> samples;
    EXPECT_GT (allocationsDuring ([&] { samples.assign (1000, 1.0f); }), 0);
}
