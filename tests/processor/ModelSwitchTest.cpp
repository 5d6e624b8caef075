#include "MessageLoop.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

// Two processors fed the same audio. A restart from the editor changes
// nothing but the sequence, so until the swap the switched output is the
// reference output shaped by the sequence's gain.
class ModelSwitch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto* h : { &switched, &reference })
            h->prepare();
        // The start-up sequence and the gain ramps run out first.
        for (int block = 0; block < 40; ++block)
            run();
        ASSERT_EQ (switched.countdown(), 0);
    }

    void run()
    {
        lastSwitched = switched.sineBlock (0.25f);
        lastReference = reference.sineBlock (0.25f);
        switched.process (lastSwitched);
        reference.process (lastReference);
    }

    // The switched block against the reference times a ramp from `from` to `to`.
    void expectRamp (float from, float to)
    {
        const int n = lastSwitched.getNumSamples();
        for (int i = 0; i < n; i += 37)
        {
            const float gain = from + float (i) * (to - from) / float (n);
            ASSERT_NEAR (lastSwitched.getSample (0, i), gain * lastReference.getSample (0, i), 1.0e-5f) << i;
        }
    }

    // The largest sample-to-sample step of channel 0 through `block`, from
    // `sampleBefore` on.
    static float largestJump (float sampleBefore, const juce::AudioBuffer<float>& block)
    {
        float last = sampleBefore;
        float largest = 0.0f;
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            largest = std::max (largest, std::abs (block.getSample (0, i) - last));
            last = block.getSample (0, i);
        }
        return largest;
    }

    ProcessorHarness switched { 44100.0, 512 };
    ProcessorHarness reference { 44100.0, 512 };
    juce::AudioBuffer<float> lastSwitched, lastReference;
};

} // namespace

TEST (ModelSwitchStart, FirstBlockAfterConstructionStartsTheFullSequence)
{
    ProcessorHarness h (44100.0, 512);
    h.prepare();
    ASSERT_EQ (h.countdown(), 3);
    h.processSine (0.1f);
    // The first block chose slot 46 and replaced the armed fade-in by a full sequence.
    EXPECT_EQ (h.countdown(), 11);
    EXPECT_EQ (h.processor->getPendingModel (0), &h.processor->getModel (0, 46));
}

TEST_F (ModelSwitch, RatioChangeFadesOutSwapsInSilenceAndFadesIn)
{
    switched.set (ParameterIds::RatioKnob, 4.0f);
    const auto* oldPair = switched.processor->getCurrentModel (0);
    float previousLevel = 200.0f;
    for (int block = 0; block < 4; ++block)
    {
        run();
        const float level = levelDb (lastSwitched);
        EXPECT_LT (level, previousLevel) << block;
        previousLevel = level;
        EXPECT_EQ (switched.processor->getCurrentModel (0), oldPair);
    }
    EXPECT_EQ (switched.processor->getPendingModel (0), &switched.processor->getModel (0, 49 + 3));

    for (int block = 0; block < 4; ++block)
    {
        run();
        EXPECT_TRUE (isSilent (lastSwitched)) << block;
    }
    EXPECT_EQ (switched.processor->getCurrentModel (0), &switched.processor->getModel (0, 52));
    EXPECT_EQ (switched.processor->getCurrentModel (1), &switched.processor->getModel (1, 52));

    previousLevel = -200.0f;
    for (int block = 0; block < 4; ++block)
    {
        run();
        const float level = levelDb (lastSwitched);
        EXPECT_GT (level, previousLevel) << block;
        previousLevel = level;
    }
    EXPECT_EQ (switched.countdown(), 0);
}

TEST_F (ModelSwitch, AChangeDuringTheSequenceRestartsItFromTheLevelReached)
{
    // Halfway out, a restart holds the level and fades on from there.
    switched.processor->getModelSwitchCountdown().store (12);
    run();
    run();
    switched.processor->getModelSwitchCountdown().store (12);
    run();
    expectRamp (0.5f, 0.5f);
    run();
    expectRamp (0.5f, 0.5f);
    run();
    expectRamp (0.5f, 0.25f);

    // In the silent blocks a restart stays silent instead of jumping back to
    // full level.
    for (int block = 0; block < 3; ++block)
        run();
    ASSERT_EQ (switched.countdown(), 6);
    switched.processor->getModelSwitchCountdown().store (12);
    for (int block = 0; block < 4; ++block)
    {
        run();
        EXPECT_TRUE (isSilent (lastSwitched)) << block;
    }

    switched.set (ParameterIds::DecayKnob, 1.0f);
    run();
    EXPECT_EQ (switched.countdown(), 11);
    switched.set (ParameterIds::DecayKnob, 2.0f);
    run();
    EXPECT_EQ (switched.countdown(), 11);
    EXPECT_EQ (switched.processor->getPendingModel (0), &switched.processor->getModel (0, 43 + 2));
}

TEST_F (ModelSwitch, UltraToggleRunsTheSequenceWithTheSamePairAndMovesTheLatencyInSilence)
{
    const auto* pair = switched.processor->getCurrentModel (0);
    const int latencyBefore = switched.processor->getLatencySamples();
    switched.set (ParameterIds::ultraButton, 1.0f);
    // The fade-out and the swap block still run the old oversampler: the
    // waveform goes on without a jump larger than the steady output's.
    const float steadyJump = largestJump (lastReference.getSample (0, 0), lastReference);
    // The host learns the latency on the message thread: each block gets a
    // few of the report's checks there before the reported value is judged.
    const auto reportedAfterTheChecks = [this]
    {
        pumpMessages (120);
        return switched.processor->getLatencySamples();
    };
    for (int block = 0; block < 4; ++block)
    {
        const float sampleBefore = lastSwitched.getSample (0, lastSwitched.getNumSamples() - 1);
        run();
        EXPECT_LT (largestJump (sampleBefore, lastSwitched), 1.5f * steadyJump) << block;
        EXPECT_EQ (reportedAfterTheChecks(), latencyBefore);
    }
    run();
    EXPECT_EQ (switched.countdown(), 7);
    EXPECT_EQ (reportedAfterTheChecks(), latencyBefore);
    run();
    EXPECT_TRUE (pumpUntil ([this, latencyBefore] { return switched.processor->getLatencySamples() != latencyBefore; }));
    EXPECT_TRUE (isSilent (lastSwitched));
    for (int block = 0; block < 6; ++block)
        run();
    EXPECT_EQ (switched.countdown(), 0);
    EXPECT_EQ (switched.processor->getCurrentModel (0), pair);
}

TEST_F (ModelSwitch, EditorRestartFadesOutInQuartersThenSilencesWithTheCurrentPair)
{
    const auto* pair = switched.processor->getCurrentModel (0);
    switched.processor->getModelSwitchCountdown().store (12);
    const float ramps[4][2] = { { 1.0f, 0.75f }, { 0.75f, 0.5f }, { 0.5f, 0.25f }, { 0.25f, 0.0f } };
    for (const auto& ramp : ramps)
    {
        run();
        expectRamp (ramp[0], ramp[1]);
    }
    for (int block = 0; block < 4; ++block)
    {
        run();
        EXPECT_TRUE (isSilent (lastSwitched));
    }
    EXPECT_EQ (switched.processor->getCurrentModel (0), pair);
    EXPECT_EQ (switched.countdown(), 4);
}

// An empty block starts the swap but does not count as a step of silence:
// a run of them would otherwise skip the fades or the settling of the new pair.
TEST_F (ModelSwitch, EmptyBlockAtTheSwapSwapsButDoesNotCountDown)
{
    switched.set (ParameterIds::RatioKnob, 1.0f);
    for (int block = 0; block < 4; ++block)
        run();
    ASSERT_EQ (switched.countdown(), 8);
    juce::AudioBuffer<float> empty (2, 0);
    for (int block = 0; block < 20; ++block)
        switched.process (empty);
    EXPECT_EQ (switched.countdown(), 8);
    EXPECT_EQ (switched.processor->getCurrentModel (0), &switched.processor->getModel (0, 31 + 3));
    run();
    EXPECT_EQ (switched.countdown(), 7);
}

// Hosts may cut their blocks down to a few samples. Each step of the
// sequence then lasts at least 32 samples, so the fades stay ramps and the
// new pair gets its stretch of silence.
TEST (ModelSwitchTinyBlocks, FadesStayRampsAndTheSilenceKeepsItsLength)
{
    for (const int blockSize : { 1, 3, 7 })
    {
        SCOPED_TRACE (::testing::Message() << blockSize << "-sample blocks");
        ProcessorHarness switched (44100.0, 512), reference (44100.0, 512);
        for (auto* h : { &switched, &reference })
            h->prepare();
        float lastSwitched = 0.0f, lastReference = 0.0f;
        float largestSwitchedJump = 0.0f, largestReferenceJump = 0.0f;
        int silentSamples = 0;
        const auto run = [&] (bool measure)
        {
            auto a = switched.sineBlock (0.25f, 1000.0f, blockSize);
            auto b = reference.sineBlock (0.25f, 1000.0f, blockSize);
            switched.process (a);
            reference.process (b);
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = a.getSample (0, i), y = b.getSample (0, i);
                if (measure)
                {
                    largestSwitchedJump = std::max (largestSwitchedJump, std::abs (x - lastSwitched));
                    largestReferenceJump = std::max (largestReferenceJump, std::abs (y - lastReference));
                    silentSamples += x == 0.0f ? 1 : 0;
                }
                lastSwitched = x;
                lastReference = y;
            }
        };
        for (int sample = 0; sample < 44100; sample += blockSize)
            run (false);
        ASSERT_EQ (switched.countdown(), 0);

        switched.set (ParameterIds::RatioKnob, 4.0f);
        int blocks = 0;
        do
        {
            run (true);
        } while (switched.countdown() > 0 && ++blocks < 100000);

        EXPECT_EQ (switched.countdown(), 0);
        EXPECT_LT (largestSwitchedJump, 1.1f * largestReferenceJump);
        EXPECT_GE (silentSamples, 4 * 32);
    }
}

TEST_F (ModelSwitch, PowerOffPassesAudioAndDefersTheChange)
{
    switched.set (ParameterIds::powerButton, 0.0f);
    switched.set (ParameterIds::RatioKnob, 2.0f);
    const int latency = switched.processor->getLatencySamples();
    ASSERT_GT (latency, 0);
    juce::AudioBuffer<float> previous;
    for (int block = 0; block < 3; ++block)
    {
        auto audio = switched.sineBlock (0.4f);
        const auto original = audio;
        switched.process (audio);
        // The input as it was, at the latency the host compensates for.
        for (int i = latency; i < audio.getNumSamples(); ++i)
            ASSERT_EQ (audio.getSample (1, i), original.getSample (1, i - latency)) << "sample " << i;
        for (int i = 0; block > 0 && i < latency; ++i)
            ASSERT_EQ (audio.getSample (0, i), previous.getSample (0, previous.getNumSamples() - latency + i));
        previous = original;
        EXPECT_EQ (switched.processor->getGainReductionMeter().load(), 1.0f);
        for (auto* pair : { switched.processor->getMeterLevelsLeft(), switched.processor->getMeterLevelsRight() })
            EXPECT_TRUE (pair[0].load() == 0.0f && pair[1].load() == 0.0f);
    }
    EXPECT_EQ (switched.countdown(), 0);

    switched.set (ParameterIds::powerButton, 1.0f);
    switched.processSine (0.4f);
    EXPECT_EQ (switched.countdown(), 11);
    EXPECT_EQ (switched.processor->getPendingModel (0), &switched.processor->getModel (0, 37 + 3));
}
