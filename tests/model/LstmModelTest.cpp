/*
 * Checks how LstmModel processes blocks against a double-precision ReferenceLstm. An unloaded
 * model, or one whose input size no network takes, passes its input through. Output must not
 * depend on in-place buffers or on how a signal is split into calls. The conditioning value ramps
 * from the remembered one across a block and then holds. A reset clears only the active network's
 * state and keeps the remembered conditioning, and NaN or huge inputs behave as the tests below
 * expect. process1 and process2 wrap the two call forms, and referenceRun feeds the reference one
 * conditioning value per sample so that an expected ramp can be written out in full.
 */
#include "ModelTextFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

// Runs the single-input call form over a whole vector and returns a fresh output of the same
// length.
std::vector<float> process1 (LstmModel& model, const std::vector<float>& in)
{
    std::vector<float> out (in.size());
    model.process (in.data(), out.data(), static_cast<int> (in.size()));
    return out;
}

// Runs the conditioned call form with one target value for the whole block; the model ramps toward
// it from the value it remembers.
std::vector<float> process2 (LstmModel& model, const std::vector<float>& in, float conditioning)
{
    std::vector<float> out (in.size());
    model.process (in.data(), conditioning, out.data(), static_cast<int> (in.size()));
    return out;
}

// A layer's running state: its hidden values, then its cell values.
template <int N>
std::vector<float> stateOf (const LstmLayer<N>& layer)
{
    // Hidden values first, then cell values, so the result holds 2 * hiddenSize floats, the same
    // length as an all-zero state vector.
    std::vector<float> state (layer.hiddenState, layer.hiddenState + hiddenSize);
    state.insert (state.end(), layer.cellState, layer.cellState + hiddenSize);
    return state;
}

// Runs the reference with an explicit conditioning value per sample.
std::vector<double> referenceRun (const TextWeights& weights, const std::vector<float>& in,
                                  const std::vector<float>& conditioning)
{
    // A new reference starts from zero state, so it matches a freshly loaded model and not one
    // that has already run.
    ReferenceLstm reference (weights);
    std::vector<double> out;
    for (std::size_t i = 0; i < in.size(); ++i)
        out.push_back (reference.step ({ in[i], conditioning[i] }));
    return out;
}

} // namespace

TEST (LstmModel, UnloadedOrOutOfRangeModelsPassInputThrough)
{
    LstmModel unloaded, sizeSeven;
    // The text sets input_size to 7 but gives no weights; the size is stored even though no
    // network takes 7 inputs.
    sizeSeven.loadJson (toBlock (std::string (R"({"model_data": {"input_size": 7}})")));
    ASSERT_EQ (sizeSeven.getInputSize(), 7);

    const auto in = randomSignal (100, 3, 2.0f);
    for (auto* model : { &unloaded, &sizeSeven })
    {
        // Exact equality: the pass-through copies every sample bit for bit, in both call forms.
        EXPECT_EQ (process1 (*model, in), in);
        EXPECT_EQ (process2 (*model, in, 0.5f), in);
    }
}

TEST (LstmModel, InPlaceProcessingEqualsSeparateBuffers)
{
    const auto weights = TextWeights::random (1, 21);
    LstmModel a, b;
    load (a, weights);
    load (b, weights);
    auto inPlace = randomSignal (300, 22);
    const auto separate = process1 (a, inPlace);
    // Input and output share one buffer, and the result must still equal the separate-buffer run
    // exactly.
    b.process (inPlace.data(), inPlace.data(), static_cast<int> (inPlace.size()));
    EXPECT_EQ (inPlace, separate);
}

TEST (LstmModel, SplittingABlockGivesBitIdenticalOutput)
{
    const auto in = randomSignal (512, 23);
    // Splits the 512 samples into a 200-sample head and a 312-sample tail, which are run as two
    // consecutive calls.
    const std::vector<float> head (in.begin(), in.begin() + 200), tail (in.begin() + 200, in.end());

    for (const int inputSize : { 1, 2 })
    {
        SCOPED_TRACE (inputSize);
        const auto weights = TextWeights::random (inputSize, 24);
        LstmModel whole, split;
        load (whole, weights);
        load (split, weights);

        std::vector<float> wholeOut, splitOut;
        if (inputSize == 1)
        {
            wholeOut = process1 (whole, in);
            splitOut = process1 (split, head);
            const auto rest = process1 (split, tail);
            splitOut.insert (splitOut.end(), rest.begin(), rest.end());
        }
        else
        {
            // The conditioning value equals the previous one (0), so no call ramps.
            wholeOut = process2 (whole, in, 0.0f);
            splitOut = process2 (split, head, 0.0f);
            const auto rest = process2 (split, tail, 0.0f);
            splitOut.insert (splitOut.end(), rest.begin(), rest.end());
        }
        // Bit-identical, not merely close: state carried from one call to the next must give the
        // same arithmetic as continuing within one call.
        EXPECT_EQ (wholeOut, splitOut);
    }
}

TEST (LstmModel, ConditioningRampsAcrossTheBlockThenHolds)
{
    const auto weights = TextWeights::random (2, 31, 1.0f);
    LstmModel model;
    load (model, weights);

    const std::vector<float> in { 0.1f, -0.2f, 0.3f, 0.4f, -0.5f, 0.6f, 0.7f, -0.8f };
    // From the remembered 0, a 4-sample block aimed at 1.0 steps by a quarter per sample (0.25,
    // 0.5, 0.75, 1.0). The second block with the same value holds at 1.0.
    auto out = process2 (model, { in.begin(), in.begin() + 4 }, 1.0f);
    const auto second = process2 (model, { in.begin() + 4, in.end() }, 1.0f);
    out.insert (out.end(), second.begin(), second.end());

    const auto expected = referenceRun (weights, in, { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f });
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR (out[i], expected[i], 5.0e-4) << i;

    // A wrong ramp (no ramp at all) is far from this output.
    const auto unramped = referenceRun (weights, in, std::vector<float> (8, 1.0f));
    // With no ramp, the first sample would see conditioning 1.0 instead of 0.25; the test requires
    // a gap larger than 1e-2 so that the check above can tell the two apart.
    EXPECT_GT (std::abs (out[0] - unramped[0]), 1.0e-2);
}

TEST (LstmModel, EmptyCallOnlyRemembersTheConditioning)
{
    const auto weights = TextWeights::random (2, 32);
    LstmModel model;
    load (model, weights);

    float sentinel = 123.0f;
    // Zero samples: nothing may be read or written, and 0.8 becomes the remembered value.
    model.process (&sentinel, 0.8f, &sentinel, 0);
    EXPECT_EQ (sentinel, 123.0f);

    // The next call with the same value does not ramp.
    const std::vector<float> in { 0.3f, -0.3f, 0.2f };
    const auto out = process2 (model, in, 0.8f);
    const auto expected = referenceRun (weights, in, { 0.8f, 0.8f, 0.8f });
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR (out[i], expected[i], 5.0e-4);
}

TEST (LstmModel, ResetKeepsTheLastConditioning)
{
    const auto weights = TextWeights::random (2, 33);
    const std::vector<float> in { 0.3f, -0.3f, 0.2f, 0.1f };

    LstmModel model;
    load (model, weights);
    process2 (model, in, 0.6f);
    // The reset clears the network but not the remembered 0.6, so the next call at 0.6 matches a
    // reference held at 0.6 from its first sample.
    model.resetState();
    // From cleared state, the same value again: no ramp, as if freshly loaded with 0.6 remembered.
    const auto afterReset = process2 (model, in, 0.6f);
    const auto expected = referenceRun (weights, in, { 0.6f, 0.6f, 0.6f, 0.6f });
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_NEAR (afterReset[i], expected[i], 5.0e-4);
}

TEST (LstmModel, ResetClearsOnlyTheNetworkOfItsInputSize)
{
    const auto in = randomSignal (16, 35);
    const auto oneInputText = TextWeights::random (1, 36);
    const auto twoInputText = TextWeights::random (2, 34);
    const std::vector<float> cleared (2 * hiddenSize, 0.0f);

    for (const int inputSize : { 1, 2 })
    {
        SCOPED_TRACE (inputSize);
        const auto& ownText = inputSize == 1 ? oneInputText : twoInputText;

        // Loading the other size's text first gives both networks weights,
        // and running both gives both a state that a reset could wrongly clear.
        LstmModel model;
        // Loading the other size's text first gives that network weights; the second load then
        // sets this model's input size.
        load (model, inputSize == 1 ? twoInputText : oneInputText);
        load (model, ownText);
        ASSERT_EQ (model.getInputSize(), inputSize);
        process1 (model, in);
        process2 (model, in, 0.0f);

        const auto network1State = [&model] { return stateOf (model.getNetwork1().lstm); };
        const auto network2State = [&model] { return stateOf (model.getNetwork2().lstm); };
        const auto ownState = [&] { return inputSize == 1 ? network1State() : network2State(); };
        const auto otherState = [&] { return inputSize == 1 ? network2State() : network1State(); };
        const auto otherBefore = otherState();
        ASSERT_NE (ownState(), cleared);
        ASSERT_NE (otherBefore, cleared);

        // Only the network for the current input size may be cleared; the other keeps its state
        // byte for byte.
        model.resetState();

        EXPECT_EQ (ownState(), cleared);
        EXPECT_EQ (otherState(), otherBefore);

        // After the reset it runs exactly like a freshly loaded copy.
        LstmModel fresh;
        // The comparison must be exact, so the reset must restore the state a load leaves. The
        // conditioning remembered by both models is 0, so neither ramps.
        load (fresh, ownText);
        if (inputSize == 1)
            EXPECT_EQ (process1 (model, in), process1 (fresh, in));
        else
            EXPECT_EQ (process2 (model, in, 0.0f), process2 (fresh, in, 0.0f));
    }
}

TEST (LstmModel, NotANumberStaysUntilReset)
{
    LstmModel model;
    load (model, TextWeights::random (1, 37));
    // The NaN enters at sample 1 and is carried by the recurrent state into every later output.
    const std::vector<float> poisoned { 0.1f, std::numeric_limits<float>::quiet_NaN(), 0.2f, 0.3f };
    const auto out = process1 (model, poisoned);
    EXPECT_TRUE (std::isnan (out[2]) && std::isnan (out[3]));

    // Only the reset clears the poisoned state, after which ordinary input gives finite output
    // again.
    model.resetState();
    for (const float y : process1 (model, { 0.1f, 0.2f }))
        EXPECT_TRUE (std::isfinite (y));
}

TEST (LstmModel, HugeInputsSaturateInsteadOfTurningIntoNotANumber)
{
    LstmModel model;
    load (model, TextWeights::random (1, 38, 3.0f));
    // These inputs lie far beyond the activations' useful range; the outputs must saturate rather
    // than become NaN.
    const auto out = process1 (model, { 1.0e5f, -1.0e8f, 1.0e30f, 0.5f });
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE (std::isnan (out[i])) << i;
    // The ordinary sample after the huge ones must give a finite output, so the state they left is
    // still finite.
    EXPECT_TRUE (std::isfinite (out[3]));
}
