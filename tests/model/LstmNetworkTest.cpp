#include "ModelTextFixture.h"
#include "WidePaths.h"
#include "processor/ModelBanks.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <string>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

// The fast activations are good to about 1e-5, so a correct network stays
// this close to the double-precision reference; a misplaced gate or weight
// is off by orders of magnitude more.
constexpr double referenceTolerance = 5.0e-4;

// Runs a model over a signal: 1-input directly, 2-input with a constant
// conditioning value set beforehand so that no ramp applies.
std::vector<float> runModel (LstmModel& model, const std::vector<float>& signal, int inputSize, float conditioning)
{
    std::vector<float> out (signal.size());
    if (inputSize == 1)
    {
        model.process (signal.data(), out.data(), static_cast<int> (signal.size()));
    }
    else
    {
        model.process (signal.data(), conditioning, out.data(), 0);
        model.process (signal.data(), conditioning, out.data(), static_cast<int> (signal.size()));
    }
    return out;
}

} // namespace

class NetworkAgainstReference : public ::testing::TestWithParam<int>
{
};

TEST_P (NetworkAgainstReference, FollowsTheTextbookLstmStepByStep)
{
    const int inputSize = GetParam();
    const float conditioning = 0.37f;
    for (unsigned seed : { 1u, 2u, 3u })
    {
        const auto weights = TextWeights::random (inputSize, seed);
        LstmModel model;
        load (model, weights);
        const auto signal = randomSignal (64, seed + 100);
        const auto out = runModel (model, signal, inputSize, conditioning);

        ReferenceLstm reference (weights);
        for (std::size_t i = 0; i < signal.size(); ++i)
        {
            std::vector<double> x { signal[i] };
            if (inputSize == 2)
                x.push_back (conditioning);
            ASSERT_NEAR (out[i], reference.step (x), referenceTolerance) << "seed " << seed << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (InputSizes, NetworkAgainstReference, ::testing::Values (1, 2));

TEST (LstmNetwork, AllZeroNetworkOutputsExactlyZeroAndKeepsZeroState)
{
    LstmNetwork<1> network;
    for (const float x : { 0.0f, 1.0f, -3.5f, 1.0e6f })
    {
        InputVector v;
        v.lanes[0] = v.lanes[1] = v.lanes[2] = v.lanes[3] = x;
        EXPECT_EQ (network.step (v), 0.0f);
    }
    for (int j = 0; j < hiddenSize; ++j)
    {
        EXPECT_EQ (network.lstm.hiddenState[j], 0.0f);
        EXPECT_EQ (network.lstm.cellState[j], 0.0f);
    }
}

TEST (LstmNetwork, ForgetBiasActsOnlyFromTheSecondStep)
{
    const auto weights = TextWeights::random (1, 7);
    auto changed = weights;
    for (int j = 40; j < 80; ++j)
        changed.biasIh[static_cast<std::size_t> (j)] += 1.0f;

    LstmModel a, b;
    load (a, weights);
    load (b, changed);
    const float in[2] = { 0.5f, -0.25f };
    float outA[2], outB[2];
    a.process (in, outA, 2);
    b.process (in, outB, 2);
    EXPECT_EQ (outA[0], outB[0]);
    EXPECT_GT (std::abs (outA[1] - outB[1]), 1.0e-4f);
}

namespace
{

// For N = 1 the sample fills every lane; for N = 2 and 3 further inputs
// derived from it follow.
template <int N>
InputVector inputFor (float x)
{
    InputVector v;
    if constexpr (N == 1)
    {
        v.lanes[0] = v.lanes[1] = v.lanes[2] = v.lanes[3] = x;
    }
    else
    {
        v.lanes[0] = x;
        v.lanes[1] = 0.5f * x + 0.1f;
        if constexpr (N == 3)
            v.lanes[2] = -0.25f * x;
    }
    return v;
}

// Steps one copy of the network four wide and one at the width under test:
// every output and, at the end, the whole layer must agree bit for bit.
template <int N>
void expectFourWideBits (const LstmNetwork<N>& network, VectorWidth width, const std::vector<float>& signal)
{
    auto four = network;
    auto wide = network;
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const auto x = inputFor<N> (signal[i]);
        ASSERT_EQ (bitsOf (four.step (x, VectorWidth::four)), bitsOf (wide.step (x, width))) << "sample " << i;
    }
    EXPECT_TRUE (sameBytes (four.lstm, wide.lstm)) << "the layers' states or scratch differ";
}

void expectFourWideBits (const LstmModel& model, VectorWidth width, const std::vector<float>& signal)
{
    switch (model.getInputSize())
    {
        case 1: expectFourWideBits (model.getNetwork1(), width, signal); break;
        case 2: expectFourWideBits (model.getNetwork2(), width, signal); break;
        case 3: expectFourWideBits (model.getNetwork3(), width, signal); break;
        default: FAIL() << "no network takes " << model.getInputSize() << " inputs";
    }
}

} // namespace

class LstmNetworkOnEveryPath : public WidePathTest
{
};

TEST_P (LstmNetworkOnEveryPath, GivesTheFourWideBitsOnEveryModelText)
{
    const auto& texts = modelTexts();
    if (texts.empty())
        GTEST_SKIP() << "this build has no model texts";

    const auto signal = randomSignal (1000, 41, 4.0f);
    for (std::size_t n = 0; n < texts.size(); ++n)
    {
        SCOPED_TRACE ("text " + std::to_string (n + 1));
        LstmModel model;
        model.loadJson (juce::MemoryBlock (texts[n].data, static_cast<std::size_t> (texts[n].size)));
        expectFourWideBits (model, GetParam(), signal);
    }
}

TEST_P (LstmNetworkOnEveryPath, GivesTheFourWideBitsOnRandomWeights)
{
    for (const int inputSize : { 1, 2, 3 })
        for (const float scale : { 0.5f, 2.0f })
            for (const unsigned seed : { 11u, 12u })
            {
                SCOPED_TRACE (::testing::Message() << inputSize << " inputs, scale " << scale << ", seed " << seed);
                LstmModel model;
                load (model, TextWeights::random (inputSize, seed, scale));
                expectFourWideBits (model, GetParam(), randomSignal (1000, seed + 100, 4.0f));
            }
}

TEST_P (LstmNetworkOnEveryPath, GivesTheFourWideBitsBeyondTheActivationsRange)
{
    LstmModel model;
    load (model, TextWeights::random (1, 17, 3.0f));
    const float infinity = std::numeric_limits<float>::infinity();
    expectFourWideBits (model, GetParam(),
                        { 0.5f, 1.0e5f, -1.0e8f, 1.0e30f, 0.25f, -3.0e38f, infinity, 0.1f,
                          std::numeric_limits<float>::quiet_NaN(), 0.2f });
}

INSTANTIATE_TEST_SUITE_P (Paths, LstmNetworkOnEveryPath, widePaths, pathName);

namespace
{

// The textbook order: every unit's recurrent row, zeros included.
template <int N>
LstmNetwork<N> withEveryUnitFeeding (LstmNetwork<N> network)
{
    for (int k = 0; k < hiddenSize; ++k)
        network.lstm.feedingUnits[k] = k;
    network.lstm.feedingUnitCount = hiddenSize;
    return network;
}

// Denormals flushed to zero, as the processor runs the networks, for the
// life of the object.
class FlushingDenormals
{
public:
    FlushingDenormals() { _mm_setcsr (saved | flushToZero | denormalsAreZero); }
    ~FlushingDenormals() { _mm_setcsr (saved); }

private:
    static constexpr unsigned flushToZero = 0x8000, denormalsAreZero = 0x0040;
    const unsigned saved = _mm_getcsr();
};

void expectSameBitsAsEveryUnitFeeding (const LstmNetwork<1>& network, VectorWidth width, const std::vector<float>& signal)
{
    auto leavingOut = network;
    auto full = withEveryUnitFeeding (network);
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const auto x = inputFor<1> (signal[i]);
        ASSERT_EQ (bitsOf (leavingOut.step (x, width)), bitsOf (full.step (x, width))) << "sample " << i;
    }
    EXPECT_TRUE (sameBytes (leavingOut.lstm.hiddenState, full.lstm.hiddenState));
    EXPECT_TRUE (sameBytes (leavingOut.lstm.cellState, full.lstm.cellState));
    EXPECT_TRUE (sameBytes (leavingOut.lstm.candidateSum, full.lstm.candidateSum));
}

// Loud and quiet stretches, down to products below the smallest normal float.
std::vector<float> signalIntoTheDenormals()
{
    auto signal = randomSignal (600, 77, 4.0f);
    for (const float scale : { 1.0e-19f, 1.0e-30f, 0.0f })
        for (const float x : randomSignal (300, 78, 1.0f))
            signal.push_back (scale * x);
    return signal;
}

} // namespace

class LeavingOutUnits : public WidePathTest
{
};

// The embedded texts feed their gates from a few units only.
TEST_P (LeavingOutUnits, ChangesNoBitOnEveryModelText)
{
    const auto& texts = modelTexts();
    ASSERT_EQ (texts.size(), 36u);
    const auto signal = signalIntoTheDenormals();
    for (const bool flushing : { false, true })
        for (std::size_t n = 0; n < texts.size(); ++n)
        {
            SCOPED_TRACE (::testing::Message() << "text " << n + 1 << (flushing ? ", denormals flushed" : ""));
            LstmModel model;
            model.loadJson (juce::MemoryBlock (texts[n].data, static_cast<std::size_t> (texts[n].size)));
            ASSERT_EQ (model.getInputSize(), 1);
            EXPECT_LT (model.getNetwork1().lstm.feedingUnitCount, hiddenSize);
            std::optional<FlushingDenormals> flush;
            if (flushing)
                flush.emplace();
            expectSameBitsAsEveryUnitFeeding (model.getNetwork1(), GetParam(), signal);
        }
}

// Random weights with whole rows of zeros, and zero biases and input weights
// so that zero sums meet zero terms of either sign.
TEST_P (LeavingOutUnits, ChangesNoBitOnRandomWeightsWithSilentUnits)
{
    const auto signal = signalIntoTheDenormals();
    for (const unsigned seed : { 21u, 22u, 23u })
    {
        auto weights = TextWeights::random (1, seed);
        std::mt19937 rng (seed);
        for (int k = 0; k < hiddenSize; ++k)
            if (rng() % 3 != 0)
                for (auto& row : weights.weightHh)
                    row[static_cast<std::size_t> (k)] = 0.0f;
        for (std::size_t r = 0; r < weights.biasIh.size(); r += 3)
        {
            weights.biasIh[r] = weights.biasHh[r] = 0.0f;
            weights.weightIh[r][0] = 0.0f;
        }
        LstmModel model;
        load (model, weights);
        ASSERT_LT (model.getNetwork1().lstm.feedingUnitCount, hiddenSize);
        for (const bool flushing : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "seed " << seed << (flushing ? ", denormals flushed" : ""));
            std::optional<FlushingDenormals> flush;
            if (flushing)
                flush.emplace();
            expectSameBitsAsEveryUnitFeeding (model.getNetwork1(), GetParam(), signal);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Paths, LeavingOutUnits,
                          ::testing::Values (VectorWidth::four, VectorWidth::eight, VectorWidth::sixteen), pathName);

// With denormals flushed, two products that cancel below the smallest normal
// float leave a sum of -0, which a left-out zero row would have made +0. A
// bias of +0 or any non-zero bias hides the difference; a bias of -0 would
// pass it on, so such a bias makes every unit feed.
TEST (LstmNetwork, ANegativeZeroBiasKeepsEveryUnitsRow)
{
    constexpr int candidateRow = 80; // the text's g block, unit 0
    auto weights = TextWeights::zeros (1);
    weights.weightHh[candidateRow][0] = 1.2e-18f;
    weights.weightHh[candidateRow][1] = -1.3e-18f;
    weights.biasIh[candidateRow] = weights.biasHh[candidateRow] = -0.0f;
    LstmModel model;
    load (model, weights);

    auto network = model.getNetwork1();
    EXPECT_EQ (network.lstm.feedingUnitCount, hiddenSize);
    network.lstm.hiddenState[0] = network.lstm.hiddenState[1] = 1.0e-20f;
    network.lstm.hiddenState[2] = 0.5f;
    auto onlyTheTwo = network;
    onlyTheTwo.lstm.feedingUnitCount = 2;

    FlushingDenormals flush;
    const auto x = inputFor<1> (-1.0f);
    auto full = withEveryUnitFeeding (network);
    network.step (x, VectorWidth::four);
    full.step (x, VectorWidth::four);
    onlyTheTwo.step (x, VectorWidth::four);
    EXPECT_EQ (bitsOf (network.lstm.candidateSum[0]), bitsOf (full.lstm.candidateSum[0]));
    EXPECT_NE (bitsOf (onlyTheTwo.lstm.candidateSum[0]), bitsOf (full.lstm.candidateSum[0]))
        << "the hazard the rule guards against";
}

// Which units feed follows the weights, in order.
TEST (LstmNetwork, FeedingUnitsAreThoseWithAWeightThatIsNotPlusZero)
{
    auto weights = TextWeights::zeros (1);
    weights.weightHh[5][3] = 0.25f;   // unit 3 feeds the input gate of unit 5
    weights.weightHh[159][17] = -0.0f; // -0 counts: only +0 is left out
    weights.weightHh[40][39] = 1.0e-40f;
    LstmModel model;
    load (model, weights);
    const auto& layer = model.getNetwork1().lstm;
    ASSERT_EQ (layer.feedingUnitCount, 3);
    EXPECT_EQ (layer.feedingUnits[0], 3);
    EXPECT_EQ (layer.feedingUnits[1], 17);
    EXPECT_EQ (layer.feedingUnits[2], 39);
}
