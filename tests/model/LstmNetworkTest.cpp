#include "ModelTextFixture.h"

#include <gtest/gtest.h>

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

TEST (LstmNetwork, EightWideStepIsBitIdenticalToFourWide)
{
    if (widestVectorWidth() != VectorWidth::eight)
        GTEST_SKIP() << "this CPU has no AVX";

    for (unsigned seed : { 11u, 12u, 13u })
    {
        LstmModel model;
        load (model, TextWeights::random (1, seed, 2.0f));
        auto four = model.getNetwork1();
        auto eight = model.getNetwork1();
        for (const float x : randomSignal (2000, seed, 4.0f))
        {
            InputVector v;
            v.lanes[0] = v.lanes[1] = v.lanes[2] = v.lanes[3] = x;
            ASSERT_EQ (four.step (v, VectorWidth::four), eight.step (v, VectorWidth::eight)) << "seed " << seed;
        }
        EXPECT_EQ (0, std::memcmp (four.lstm.cellState, eight.lstm.cellState, sizeof (four.lstm.cellState)));
    }

    LstmModel twoInput;
    load (twoInput, TextWeights::random (2, 14));
    auto four = twoInput.getNetwork2();
    auto eight = twoInput.getNetwork2();
    for (const float x : randomSignal (500, 15))
    {
        InputVector v;
        v.lanes[0] = x;
        v.lanes[1] = 0.5f * x + 0.1f;
        ASSERT_EQ (four.step (v, VectorWidth::four), eight.step (v, VectorWidth::eight));
    }
}
