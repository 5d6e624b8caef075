#include "WidePaths.h"
#include "model/LstmNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace vellumor;

namespace
{

float lane0 (__m128 v) { return _mm_cvtss_f32 (v); }
float sigmoidOf (float a) { return lane0 (fastSigmoid (_mm_set1_ps (a))); }
float tanhOf (float a) { return lane0 (fastTanh (_mm_set1_ps (a))); }

// The activations exactly as written out step by step, without any range
// handling: inside the range the product's functions must equal these bit for bit.
float plainSigmoid (float a)
{
    const float a2 = a * a;
    const float t = (((a2 * 1.9080537e-06f + 0.0002551745f) * a2 + 0.020850368f) * a2 + 0.5f) * a;
    const float q = t * t + 1.0f;
    const float r = _mm_cvtss_f32 (_mm_rsqrt_ps (_mm_set1_ps (q)));
    const float u = q * r * r + -3.0f;
    return 0.5f - (t * 0.5f) * ((r * 0.5f) * u);
}

float plainTanh (float a)
{
    const float a2 = a * a;
    const float s = (((a2 * 0.00024315329f + 0.008181999f) * a2 + 0.16676994f) * a2 + 1.0f) * a;
    const float q = s * s + 1.0f;
    const float r = _mm_cvtss_f32 (_mm_rsqrt_ps (_mm_set1_ps (q)));
    const float u = q * r * r + -3.0f;
    return ((r * -0.5f) * u) * s;
}

// Pre-activations over the whole float range: dense where the activations
// bend, a few per octave beyond, around the limits of their range, and the
// special values.
std::vector<float> preActivationGrid()
{
    std::vector<float> grid;
    for (int i = -6400; i <= 6400; ++i)
        grid.push_back (static_cast<float> (i) / 256.0f);
    for (float magnitude = 1.0e-38f; magnitude < 3.0e38f; magnitude *= 1.37f)
        grid.insert (grid.end(), { magnitude, -magnitude });
    for (const float limit : { 1849.0f, 1850.0f, 1851.0f, 1856.0f, 3699.0f, 3700.0f, 3710.0f, 3711.0f })
        grid.insert (grid.end(), { limit, -limit });
    using limits = std::numeric_limits<float>;
    grid.insert (grid.end(), { 0.0f, -0.0f, limits::denorm_min(), limits::max(), -limits::max(), limits::infinity(),
                               -limits::infinity(), limits::quiet_NaN() });
    return grid;
}

} // namespace

class ActivationsOnEveryPath : public vellumor::testing::WidePathTest
{
};

// A layer whose gates see nothing but their biases: one step from the zero
// state leaves the sigmoid of each bias in the forget, input and output
// gates, tanh (candidate bias) x input gate in the cell state and the tanh of
// that x output gate in the hidden state; every unit of every gate, including
// those a wide path handles at half width, sees other grid values.
TEST_P (ActivationsOnEveryPath, GiveTheFourWideBitsOverTheWholeRange)
{
    const auto grid = preActivationGrid();
    auto four = std::make_unique<LstmLayer<1>>();
    auto wide = std::make_unique<LstmLayer<1>>();
    const InputVector zero;
    for (std::size_t first = 0; first < grid.size(); first += gateCount * hiddenSize)
    {
        for (int gate = 0; gate < gateCount; ++gate)
            for (int j = 0; j < hiddenSize; ++j)
                four->bias[gate][j] = grid[(first + static_cast<std::size_t> (gate * hiddenSize + j)) % grid.size()];
        four->clearState();
        *wide = *four;
        four->forward (zero, VectorWidth::four);
        wide->forward (zero, GetParam());
        ASSERT_TRUE (vellumor::testing::sameBytes (*four, *wide)) << "grid entries from " << first;
    }
}

INSTANTIATE_TEST_SUITE_P (Paths, ActivationsOnEveryPath, vellumor::testing::widePaths, vellumor::testing::pathName);

TEST (Activations, StayWithinTheirErrorBoundsOverADenseGrid)
{
    double worstSigmoid = 0.0, worstTanh = 0.0;
    for (int i = -400000; i <= 400000; ++i)
    {
        const float a = static_cast<float> (i) * 1.0e-4f; // -40 to 40
        worstSigmoid = std::max (worstSigmoid, std::abs (sigmoidOf (a) - 1.0 / (1.0 + std::exp (-double (a)))));
        worstTanh = std::max (worstTanh, std::abs (tanhOf (a) - std::tanh (double (a))));
    }
    EXPECT_LE (worstSigmoid, 7.0e-6);
    EXPECT_LE (worstTanh, 1.4e-5);
}

TEST (Activations, KnownValues)
{
    EXPECT_EQ (sigmoidOf (0.0f), 0.5f);
    EXPECT_EQ (tanhOf (0.0f), 0.0f);
    EXPECT_NEAR (sigmoidOf (1.0f), 0.731063f, 5.0e-7);
    EXPECT_NEAR (tanhOf (1.0f), 0.76159f, 5.0e-6);
    EXPECT_NEAR (sigmoidOf (5.0f), 0.993313f, 5.0e-7);
    EXPECT_NEAR (tanhOf (5.0f), 0.999899f, 5.0e-7);
    for (const float value : { sigmoidOf (20.0f), tanhOf (20.0f) })
    {
        EXPECT_GE (value, 1.0f - 3.0e-7f);
        EXPECT_LE (value, 1.0f);
    }
}

TEST (Activations, AreSymmetricAboutTheirCentre)
{
    for (int i = 1; i <= 20000; ++i)
    {
        const float a = static_cast<float> (i) * 1.0e-3f;
        EXPECT_NEAR (sigmoidOf (-a), 1.0f - sigmoidOf (a), 1.2e-7) << a;
        EXPECT_EQ (tanhOf (-a), -tanhOf (a)) << a;
    }
}

TEST (Activations, EqualTheWrittenFormulaInsideTheirRange)
{
    for (float a = -3699.0f; a <= 3699.0f; a += 0.37f)
        ASSERT_EQ (sigmoidOf (a), plainSigmoid (a)) << a;
    for (float a = -1849.0f; a <= 1849.0f; a += 0.19f)
        ASSERT_EQ (tanhOf (a), plainTanh (a)) << a;
}

TEST (Activations, SaturateForHugePreActivations)
{
    const float infinity = std::numeric_limits<float>::infinity();
    for (const float a : { 1.0e4f, 1.0e5f, 3.71e3f, 1.0e10f, 1.0e30f, std::numeric_limits<float>::max(), infinity })
    {
        SCOPED_TRACE (a);
        EXPECT_NEAR (sigmoidOf (a), 1.0f, 3.0e-7);
        EXPECT_NEAR (sigmoidOf (-a), 0.0f, 3.0e-7);
        EXPECT_NEAR (tanhOf (a), 1.0f, 3.0e-7);
        EXPECT_NEAR (tanhOf (-a), -1.0f, 3.0e-7);
    }
}

TEST (Activations, LetNotANumberThrough)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (std::isnan (sigmoidOf (nan)));
    EXPECT_TRUE (std::isnan (tanhOf (nan)));
}

TEST (Activations, WorkLaneByLane)
{
    const __m128 a = _mm_setr_ps (-2.0f, 0.0f, 0.5f, 1.0e6f);
    alignas (16) float s[4], t[4];
    _mm_store_ps (s, fastSigmoid (a));
    _mm_store_ps (t, fastTanh (a));
    const float inputs[4] = { -2.0f, 0.0f, 0.5f, 1.0e6f };
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ (s[lane], sigmoidOf (inputs[lane]));
        EXPECT_EQ (t[lane], tanhOf (inputs[lane]));
    }
}
