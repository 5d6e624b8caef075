/*
 * Checks what preparing the processor sets up and what it leaves alone. Preparation arms the
 * fade-in countdown at 3, sets the gain-reduction meter to 1, reports the latency of the
 * oversampling path that runs, and points both channels at the model pair for the Ratio/Decay
 * slot. Unprepared, released or unusably-rated processors must pass blocks bit for bit. The
 * expected latencies come from JUCE oversamplers built directly in the helper, so the tests follow
 * JUCE's filter design rather than fixed numbers. The last two tests check that each channel has a
 * model bank of its own and that every slot matches a fresh load of its text.
 */
#include "ProcessorHarness.h"
#include "processor/ModelBanks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

// factorLog2 is the exponent of the oversampling factor, so 1 gives 2x and 2 gives 4x. The two
// flags turn off maximum quality and ask for an integer latency, so the result converts to int
// without rounding.
int oversamplerLatency (int channels, int factorLog2, juce::dsp::Oversampling<float>::FilterType type)
{
    juce::dsp::Oversampling<float> oversampler (static_cast<size_t> (channels), static_cast<size_t> (factorLog2), type,
                                                false, true);
    // The stages are prepared for 512-sample blocks before the latency is read.
    oversampler.initProcessing (512);
    return static_cast<int> (oversampler.getLatencyInSamples());
}

// Computed once during static initialisation: 2x with a polyphase IIR half-band filter and 4x with
// an equiripple FIR one, both for two channels.
const int latency2x = oversamplerLatency (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR);
const int latency4x = oversamplerLatency (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple);

} // namespace

TEST (Preparation, ArmsTheFadeInPublishesRestAndReportsTheRunningLatency)
{
    struct Case
    {
        double rate;
        int blockSize;
        bool ultra;
        int latency;
    };
    // The models run oversampled only at 44.1 and 48 kHz; the latency the host
    // is told is that of the path that runs.
    const Case cases[] = { { 44100.0, 512, false, latency2x },
                           { 48000.0, 1024, false, latency2x },
                           { 44100.0, 512, true, latency4x },
                           { 96000.0, 512, false, 0 },
                           { 96000.0, 512, true, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, ultra " << c.ultra);
        ProcessorHarness h (c.rate, c.blockSize);
        EXPECT_EQ (h.processor->getGainReductionMeter().load(), 0.0f);
        // Ultra is set before prepare(), so the first preparation already picks the 4x path.
        h.set (ParameterIds::ultraButton, c.ultra ? 1.0f : 0.0f);
        h.prepare();
        // The meter reads 0 on a fresh processor and 1 once prepared.
        EXPECT_EQ (h.processor->getGainReductionMeter().load(), 1.0f);
        EXPECT_EQ (h.countdown(), 3);
        EXPECT_EQ (h.processor->getLatencySamples(), c.latency);
        // Slot 46 is what the slot rule gives for Ratio 3 and Decay 3: 25 + 6·3 + 3.
        EXPECT_EQ (h.processor->getCurrentModel (0), &h.processor->getModel (0, 46));
        EXPECT_EQ (h.processor->getCurrentModel (1), &h.processor->getModel (1, 46));
    }
    // Guards the 44.1 kHz ultra case, which would pass trivially if both paths had the same
    // latency.
    EXPECT_GT (latency4x, latency2x);
}

TEST (Preparation, ChoosesThePairOfTheCurrentSetting)
{
    ProcessorHarness h (44100.0, 512);
    h.set (ParameterIds::RatioKnob, 5.0f);
    h.set (ParameterIds::DecayKnob, 5.0f);
    h.prepare();
    // Ratio 5 with Decay 5 maps to slot 25 + 6·5 + 5 = 60. Both the current and the pending
    // pointer of a channel must point at it.
    EXPECT_EQ (h.processor->getCurrentModel (0), &h.processor->getModel (0, 60));
    EXPECT_EQ (h.processor->getPendingModel (1), &h.processor->getModel (1, 60));

    // A later preparation follows the setting of that moment and re-arms the fade-in.
    h.processSine (0.1f);
    h.set (ParameterIds::RatioKnob, 0.0f);
    h.set (ParameterIds::DecayKnob, 0.0f);
    // Called directly with a 1024-sample block size. The new setting Ratio 0, Decay 0 then maps to
    // slot 25.
    h.processor->prepareToPlay (44100.0, 1024);
    EXPECT_EQ (h.processor->getCurrentModel (0), &h.processor->getModel (0, 25));
    EXPECT_EQ (h.countdown(), 3);
}

TEST (Preparation, UnpreparedAndReleasedBlocksPassUntouched)
{
    ProcessorHarness h (44100.0, 512);
    auto block = h.sineBlock (0.3f);
    const auto original = block;
    h.process (block);
    EXPECT_TRUE (equalBuffers (block, original));
    // Before any preparation the meter keeps its constructed value of 0.
    EXPECT_EQ (h.processor->getGainReductionMeter().load(), 0.0f);

    h.prepare();
    for (int i = 0; i < 20; ++i)
        h.processSine (0.3f);
    h.processor->releaseResources();
    // Releasing leaves the meter at the 1 that preparation set.
    EXPECT_EQ (h.processor->getGainReductionMeter().load(), 1.0f);
    block = h.sineBlock (0.3f);
    const auto beforeRelease = block;
    h.process (block);
    EXPECT_TRUE (equalBuffers (block, beforeRelease));
    EXPECT_EQ (h.processor->getGainReductionMeter().load(), 1.0f);
}

// A rate the processing cannot run at, from a fresh processor or after a good
// preparation, leaves it unprepared: blocks pass untouched and without delay,
// in the host's bypass too, until a rate it can run at prepares it again.
TEST (Preparation, UnusableRatesLeaveTheProcessorUnprepared)
{
    const double rates[] = { 0.0,
                             -44100.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             1.0, // the level windows would round to no sample
                             7999.0,
                             768001.0,
                             1.0e12 }; // the buffers sized by the rate would not fit in memory
    for (const double rate : rates)
        for (const bool preparedBefore : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, prepared before " << preparedBefore);
            ProcessorHarness h (44100.0, 512);
            if (preparedBefore)
            {
                h.prepare();
                for (int i = 0; i < 20; ++i)
                    h.processSine (0.3f);
            }
            // The host-side rate is set first, so the processor's stored details agree with the
            // rate passed to prepareToPlay.
            h.processor->setRateAndBufferSizeDetails (rate, 512);
            h.processor->prepareToPlay (rate, 512);
            EXPECT_EQ (h.processor->getLatencySamples(), 0);

            juce::MidiBuffer midi;
            for (int i = 0; i < 20; ++i)
            {
                auto block = h.sineBlock (0.3f);
                const auto original = block;
                h.process (block);
                // The bypass path runs on the output of process(), so both calls must leave the
                // block exactly as it was.
                h.processor->processBlockBypassed (block, midi);
                ASSERT_TRUE (equalBuffers (block, original)) << "block " << i;
            }

            // The harness prepares at its own 44.1 kHz with default settings, which brings back
            // the 2x latency.
            h.prepare();
            EXPECT_EQ (h.processor->getLatencySamples(), latency2x);
            juce::AudioBuffer<float> in, out;
            for (int i = 0; i < 100; ++i)
            {
                in = out = h.sineBlock (0.3f);
                h.process (out);
                ASSERT_TRUE (allFinite (out));
            }
            // The output must differ from the input, so processing is really running again, yet
            // stay within 6 dB of the input level.
            EXPECT_FALSE (equalBuffers (in, out));
            EXPECT_NEAR (levelDb (out), levelDb (in), 6.0f);
        }
}

TEST (Preparation, MonoLayoutRunsOneChannelAndBothMetersFollowIt)
{
    // The third argument gives a one-channel layout.
    ProcessorHarness h (48000.0, 256, 1);
    h.prepare();
    for (int i = 0; i < 100; ++i)
    {
        const auto out = h.processSine (0.5f);
        ASSERT_TRUE (allFinite (out));
    }
    // Entry 1 of the meter pair carries a level. Entry 0 must stay at zero in this setting.
    const float left = h.processor->getMeterLevelsLeft()[1].load();
    EXPECT_GT (left, 0.5f);
    EXPECT_EQ (h.processor->getMeterLevelsRight()[1].load(), left);
    EXPECT_EQ (h.processor->getMeterLevelsLeft()[0].load(), 0.0f);
}

TEST (Preparation, SlotRule)
{
    const struct
    {
        float ratio, decay;
        int slot;
    } cases[] = { { 0, 0, 25 }, { 0, 5, 30 }, { 1, 0, 31 }, { 3, 3, 46 }, { 4, 2, 51 }, { 5, 5, 60 },
                  { 2.5f, 0, -1 }, { 6, 0, -1 }, { -1, 3, -1 }, { 3, 6, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (GuipluginAudioProcessor::modelSlotFor (c.ratio, c.decay), c.slot) << c.ratio << "/" << c.decay;
}

// Each channel runs a model of its own, so the right output depends on the
// right input alone. Twins get the same right channel and different left
// channels. AUTOGAIN is off: its estimate averages the channels on purpose.
TEST (ModelBanks, EachChannelRunsAModelOfItsOwn)
{
    // At 96 kHz the models run without oversampling, so both the oversampled path and the plain
    // path are covered.
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        ProcessorHarness sineLeft (rate, 512), silentLeft (rate, 512);
        for (auto* twin : { &sineLeft, &silentLeft })
        {
            twin->set (ParameterIds::AGButton, 0.0f);
            twin->set (ParameterIds::driveKnob, 1.0f);
            twin->prepare();
        }

        const auto sameRightChannel = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
        {
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (1, i) != b.getSample (1, i))
                    return false;
            return true;
        };

        juce::AudioBuffer<float> withSine, withSilence;
        for (int block = 0; block < 40; ++block)
        {
            withSine = sineLeft.processSine (0.5f, 220.0f);
            withSilence = silentLeft.sineBlock (0.5f, 220.0f);
            // Only the left channel is cleared. The right channel carries the same sine that the
            // other twin gets, since both harnesses generate identical blocks.
            withSilence.clear (0, 0, withSilence.getNumSamples());
            silentLeft.process (withSilence);
            ASSERT_TRUE (sameRightChannel (withSine, withSilence)) << "block " << block;
        }
        // The right channel must carry real signal, so that equal right outputs are not just two
        // silences. The left channel of the sine twin must stand at least 20 dB above its silenced
        // counterpart.
        EXPECT_GT (levelDb (withSine, 1), -30.0f);
        EXPECT_GT (levelDb (withSine, 0), levelDb (withSilence, 0) + 20.0f);
    }
}

namespace
{

// Arrays and scalars only: the structures hold padding that no load writes.
template <class T>
bool sameBytes (const T& a, const T& b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

template <int N>
bool sameLayer (const LstmLayer<N>& a, const LstmLayer<N>& b)
{
    // Every array is compared byte for byte. The unit count is compared by value.
    return sameBytes (a.hiddenState, b.hiddenState) && sameBytes (a.kernel, b.kernel)
           && sameBytes (a.kernelSum, b.kernelSum) && sameBytes (a.recurrentKernel, b.recurrentKernel)
           && sameBytes (a.bias, b.bias) && sameBytes (a.forgetGate, b.forgetGate)
           && sameBytes (a.inputGate, b.inputGate) && sameBytes (a.outputGate, b.outputGate)
           && sameBytes (a.candidateSum, b.candidateSum) && sameBytes (a.cellState, b.cellState)
           && sameBytes (a.feedingUnits, b.feedingUnits) && a.feedingUnitCount == b.feedingUnitCount;
}

template <int N>
bool sameNetwork (const LstmNetwork<N>& a, const LstmNetwork<N>& b)
{
    return sameBytes (a.input.lanes, b.input.lanes) && sameBytes (a.dense.bias, b.dense.bias)
           && sameBytes (a.dense.weights, b.dense.weights) && sameLayer (a.lstm, b.lstm);
}

} // namespace

// Each text is parsed once for both banks: every slot holds, bit for bit,
// what loading the text into a fresh model gives.
TEST (ModelBanks, BothBanksHoldEachTextAsItLoadsAlone)
{
    const auto processor = std::make_unique<GuipluginAudioProcessor>();
    const auto& texts = modelTexts();
    // Slot 24 + n holds text n, so text 1 lands in slot 25, the lowest slot the rule gives.
    ASSERT_EQ (static_cast<int> (texts.size()), modelTextCount);
    for (int n = 1; n <= modelTextCount; ++n)
    {
        const auto& text = texts[static_cast<std::size_t> (n - 1)];
        const auto expected = std::make_unique<LstmModel>();
        // The expected model parses the text bytes on its own, in a fresh LstmModel.
        expected->loadJson (juce::MemoryBlock (text.data, static_cast<std::size_t> (text.size)));
        for (const int channel : { 0, 1 })
        {
            SCOPED_TRACE (::testing::Message() << "text " << n << ", channel " << channel);
            // The same text must appear, bit for bit, in the bank of channel 0 and in the bank of
            // channel 1.
            const auto& model = processor->getModel (channel, 24 + n);
            EXPECT_EQ (model.getInputSize(), expected->getInputSize());
            EXPECT_TRUE (sameNetwork (model.getNetwork1(), expected->getNetwork1()));
            EXPECT_TRUE (sameNetwork (model.getNetwork2(), expected->getNetwork2()));
            EXPECT_TRUE (sameNetwork (model.getNetwork3(), expected->getNetwork3()));
        }
    }
}
