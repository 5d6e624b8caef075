#include "ModelTextFixture.h"
#include "WidePaths.h"
#include "processor/ModelBanks.h"

#include <gtest/gtest.h>

#include <limits>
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
