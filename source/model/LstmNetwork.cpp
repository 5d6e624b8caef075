/*
 * Implements the LSTM steps. The setters copy the text's gate blocks into per-gate tables and
 * recompute which previous units feed the gates. forward picks the kernel for a vector width, and
 * step applies the dense layer to the new hidden state. The width is probed once per process, and
 * only that width or a narrower one should be passed in.
 */
#include "LstmNetwork.h"

#include "LstmKernels.h"
#include "SimdOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace vellumor
{

namespace
{
// The text's 160-long lists hold the gate blocks i, f, g, o; this gives each
// of the network's gates (f, i, o, g) the offset of its block.
constexpr int textBlockOffset[gateCount] = { 40, 0, 120, 80 };
} // namespace

VectorWidth widestVectorWidth() noexcept
{
    // The static local is initialised once, in a thread-safe way, so the CPU is probed only on the
    // first call.
    static const VectorWidth width = [] {
        // Each check also asks whether the operating system saves the wider
        // registers (XCR0), not only whether the CPU has the instructions.
        __builtin_cpu_init();
        if (__builtin_cpu_supports ("avx512f"))
            return VectorWidth::sixteen;
        return __builtin_cpu_supports ("avx") ? VectorWidth::eight : VectorWidth::four;
    }();
    return width;
}

__m128 fastSigmoid (__m128 preActivation) noexcept
{
    return kernels::fastSigmoid<simd::Sse4> (preActivation);
}

__m128 fastTanh (__m128 preActivation) noexcept
{
    return kernels::fastTanh<simd::Sse4> (preActivation);
}

template <int N>
void LstmLayer<N>::forward (const InputVector& input, VectorWidth width) noexcept
{
    switch (width)
    {
        case VectorWidth::sixteen: forwardSixteenWide (*this, input); break;
        case VectorWidth::eight: forwardEightWide (*this, input); break;
        case VectorWidth::four: kernels::forward<simd::Sse4> (*this, input); break;
    }
}

template <int N>
void LstmLayer<N>::setKernel (const float* const* rowsPerInput) noexcept
{
    for (int gate = 0; gate < gateCount; ++gate)
        for (int n = 0; n < N; ++n)
            for (int j = 0; j < hiddenSize; ++j)
                kernel[gate][n][j] = rowsPerInput[n][textBlockOffset[gate] + j];
}

template <int N>
void LstmLayer<N>::setRecurrentKernel (const float* const* rowsPerUnit) noexcept
{
    for (int gate = 0; gate < gateCount; ++gate)
        for (int k = 0; k < hiddenSize; ++k)
            for (int j = 0; j < hiddenSize; ++j)
                recurrentKernel[gate][k][j] = rowsPerUnit[k][textBlockOffset[gate] + j];
    // The feeding units depend on both the recurrent weights and the biases, so each setter
    // recomputes them. The loader calls setBias last, so the final pass sees both tables complete.
    findFeedingUnits();
}

template <int N>
void LstmLayer<N>::setBias (const float* biases) noexcept
{
    for (int gate = 0; gate < gateCount; ++gate)
        for (int j = 0; j < hiddenSize; ++j)
            bias[gate][j] = biases[textBlockOffset[gate] + j];
    findFeedingUnits();
}

template <int N>
void LstmLayer<N>::findFeedingUnits() noexcept
{
    const auto isNegativeZero = [] (float value) { return value == 0.0f && std::signbit (value); };
    // Any bit set: not +0.
    const auto isNotPlusZero = [] (float value)
    {
        std::uint32_t bits = 0;
        // memcpy reads the bits without breaking aliasing rules. The sign bit of -0 makes it count
        // as not +0, like any nonzero or NaN weight.
        std::memcpy (&bits, &value, sizeof bits);
        return bits != 0;
    };

    bool everyUnitFeeds = false;
    for (const auto& gateBiases : bias)
        everyUnitFeeds = everyUnitFeeds || std::any_of (std::begin (gateBiases), std::end (gateBiases), isNegativeZero);

    feedingUnitCount = 0;
    for (int k = 0; k < hiddenSize; ++k)
    {
        // A -0 bias anywhere marks every unit as feeding and skips the weight scan.
        bool feeds = everyUnitFeeds;
        for (int gate = 0; gate < gateCount && ! feeds; ++gate)
            feeds = std::any_of (std::begin (recurrentKernel[gate][k]), std::end (recurrentKernel[gate][k]), isNotPlusZero);
        // Units are stored in ascending order. For example, if only units 3 and 7 have a weight
        // other than +0, the list holds 3, 7 and the count is 2.
        if (feeds)
            feedingUnits[feedingUnitCount++] = k;
    }
}

template <int N>
void LstmLayer<N>::clearState() noexcept
{
    for (int j = 0; j < hiddenSize; ++j)
    {
        // Only the recurrent state is reset; the weights and the feeding-unit list stay as loaded.
        hiddenState[j] = 0.0f;
        cellState[j] = 0.0f;
    }
}

template <int N>
float LstmNetwork<N>::step (const InputVector& x, VectorWidth width) noexcept
{
    input = x;
    lstm.forward (input, width);

    // Always four lanes: lane l collects units l, l + 4, ..., l + 36.
    using Ops = simd::Sse4;
    auto sum = Ops::zero();
    for (int offset = 0; offset < hiddenSize; offset += Ops::width)
        sum = Ops::add (Ops::mul (Ops::load (lstm.hiddenState + offset), Ops::load (dense.weights + offset)), sum);

    alignas (16) float lanes[4];
    Ops::store (lanes, sum);
    // The dense sum always runs four wide, and its lanes are combined in this fixed order, so the
    // rounding does not depend on the width used for the forward step.
    return ((lanes[1] + lanes[3]) + (lanes[0] + lanes[2])) + dense.bias;
}

// Explicit instantiations let other translation units link against all three input counts without
// seeing these definitions.
template struct LstmLayer<1>;
template struct LstmLayer<2>;
template struct LstmLayer<3>;
template struct LstmNetwork<1>;
template struct LstmNetwork<2>;
template struct LstmNetwork<3>;

} // namespace vellumor
