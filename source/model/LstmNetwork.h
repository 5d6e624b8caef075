#pragma once

#include <immintrin.h>

namespace vellumor
{

constexpr int hiddenSize = 40;
constexpr int gateCount = 4;

// Every per-gate table is kept in this order.
enum Gate : int { forgetGateIndex = 0, inputGateIndex = 1, outputGateIndex = 2, candidateGateIndex = 3 };

// Width of the vector arithmetic a step runs with. Every width does the same
// lane-wise operations in the same order, so they give identical results.
// Ordered: a CPU that runs a width runs the narrower ones too.
enum class VectorWidth { four, eight, sixteen };

// The widest width this CPU and its operating system run; decided once per process.
VectorWidth widestVectorWidth() noexcept;

// One input sample, laid out in four lanes (see LstmNetwork).
struct alignas (16) InputVector
{
    float lanes[4] {};
};

// Activations of four lanes at a time. Pre-activations beyond the range in
// which the polynomial's square stays finite saturate instead of turning
// into not-a-number.
__m128 fastSigmoid (__m128 preActivation) noexcept;
__m128 fastTanh (__m128 preActivation) noexcept;

// Unit j of a 40-wide array is element j. Each array starts on a cache line,
// so that sixteen-unit reads of the one-row arrays never straddle two lines;
// the rows of the tables lie 160 bytes apart, so every row can still be read
// four or eight units at a time with aligned loads.
template <int N>
struct alignas (64) LstmLayer
{
    static_assert (N >= 1 && N <= 3, "networks take one, two or three inputs");

    alignas (64) float hiddenState[hiddenSize] {};
    alignas (64) float kernel[gateCount][N][hiddenSize] {};
    alignas (64) float kernelSum[hiddenSize] {};
    alignas (64) float recurrentKernel[gateCount][hiddenSize][hiddenSize] {};
    alignas (64) float bias[gateCount][hiddenSize] {};
    alignas (64) float forgetGate[hiddenSize] {};
    alignas (64) float inputGate[hiddenSize] {};
    alignas (64) float outputGate[hiddenSize] {};
    alignas (64) float candidateSum[hiddenSize] {};
    alignas (64) float cellState[hiddenSize] {};

    // The units of the previous step that feed any gate, in order. A unit
    // whose 160 recurrent weights are all +0 adds only zero products to sums
    // that start from +0, and such a sum is never -0 (round to nearest), so
    // leaving out its row changes no bit. Where the flush of denormals does
    // make a sum -0, the bias turns either zero into the same value, unless a
    // bias is itself -0: then every unit counts as feeding. Kept by the two
    // setters below.
    int feedingUnits[hiddenSize] {};
    int feedingUnitCount = 0;

    void forward (const InputVector& input, VectorWidth width) noexcept;

    // Weights arrive transposed from the text's layout, whose 160-long
    // blocks come in the order i, f, g, o.
    void setKernel (const float* const* rowsPerInput) noexcept;       // N rows of 160
    void setRecurrentKernel (const float* const* rowsPerUnit) noexcept; // 40 rows of 160
    void setBias (const float* biases) noexcept;                       // 160 entries
    void clearState() noexcept;

private:
    void findFeedingUnits() noexcept;
};

struct alignas (32) DenseLayer
{
    float bias = 0.0f;
    alignas (32) float weights[hiddenSize] {};
};

// For N = 1 the sample fills all four input lanes; for N = 2 and 3 lane n
// holds input n and the remaining lanes are zero.
template <int N>
struct alignas (64) LstmNetwork
{
    InputVector input;
    DenseLayer dense;
    LstmLayer<N> lstm;

    float step (const InputVector& x, VectorWidth width) noexcept;
    float step (const InputVector& x) noexcept { return step (x, widestVectorWidth()); }
};

// The eight- and sixteen-wide steps live in translation units built for AVX
// and AVX-512F; call them only when widestVectorWidth() allows.
template <int N>
void forwardEightWide (LstmLayer<N>& layer, const InputVector& input) noexcept;
template <int N>
void forwardSixteenWide (LstmLayer<N>& layer, const InputVector& input) noexcept;

} // namespace vellumor
