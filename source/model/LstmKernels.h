#pragma once

// The arithmetic of one LSTM step, written once for any vector width. Every
// product is rounded before it is added and sums run in a fixed order, so
// every width gives bit-identical results.
// Build these translation units with -ffp-contract=off.

#include "LstmNetwork.h"

#include <algorithm>
#include <utility>

namespace vellumor::kernels
{

// Beyond these magnitudes the square of the activation polynomial overflows.
constexpr float sigmoidInputLimit = 3700.0f;
constexpr float tanhInputLimit = 1850.0f;

template <class Ops>
typename Ops::Vec fastSigmoid (typename Ops::Vec a) noexcept
{
    using V = typename Ops::Vec;
    a = Ops::clamp (a, sigmoidInputLimit);
    const V a2 = Ops::mul (a, a);
    V t = Ops::add (Ops::mul (a2, Ops::broadcast (1.9080537e-06f)), Ops::broadcast (0.0002551745f));
    t = Ops::add (Ops::mul (t, a2), Ops::broadcast (0.020850368f));
    t = Ops::add (Ops::mul (t, a2), Ops::broadcast (0.5f));
    t = Ops::mul (t, a);
    const V q = Ops::add (Ops::mul (t, t), Ops::broadcast (1.0f));
    const V r = Ops::reciprocalSqrt (q);
    const V u = Ops::add (Ops::mul (Ops::mul (q, r), r), Ops::broadcast (-3.0f));
    const V halfT = Ops::mul (t, Ops::broadcast (0.5f));
    const V halfR = Ops::mul (r, Ops::broadcast (0.5f));
    return Ops::sub (Ops::broadcast (0.5f), Ops::mul (halfT, Ops::mul (halfR, u)));
}

template <class Ops>
typename Ops::Vec fastTanh (typename Ops::Vec a) noexcept
{
    using V = typename Ops::Vec;
    a = Ops::clamp (a, tanhInputLimit);
    const V a2 = Ops::mul (a, a);
    V s = Ops::add (Ops::mul (a2, Ops::broadcast (0.00024315329f)), Ops::broadcast (0.008181999f));
    s = Ops::add (Ops::mul (s, a2), Ops::broadcast (0.16676994f));
    s = Ops::add (Ops::mul (s, a2), Ops::broadcast (1.0f));
    s = Ops::mul (s, a);
    const V q = Ops::add (Ops::mul (s, s), Ops::broadcast (1.0f));
    const V r = Ops::reciprocalSqrt (q);
    const V u = Ops::add (Ops::mul (Ops::mul (q, r), r), Ops::broadcast (-3.0f));
    return Ops::mul (Ops::mul (Ops::mul (r, Ops::broadcast (-0.5f)), u), s);
}

// Where a vector of gate rows lies: units offset to offset + width - 1 of gate.
struct GateSlice
{
    int gate;
    int offset;
};

// How a width lays the 160 gate rows (f, i, o, g, 40 units each) into
// vectors: each gate in whole vectors as far as they go; where 40 is no
// multiple of the width, each gate's last units go at the half width. Lanes
// are independent units, so the layout changes no sum.
template <class Ops>
struct GateLayout
{
    static constexpr int perGate = hiddenSize / Ops::width;
    static constexpr int wholeCount = gateCount * perGate;
    static constexpr int leftOver = hiddenSize % Ops::width;

    static constexpr GateSlice whole (int v) noexcept { return { v / perGate, v % perGate * Ops::width }; }
    static constexpr GateSlice leftOverOf (int gate) noexcept { return { gate, hiddenSize - leftOver }; }
};

// The width of the left-over units: the half width where there are any.
template <class Ops, bool = (GateLayout<Ops>::leftOver != 0)>
struct LeftOverWidth
{
    using Type = Ops;
};

template <class Ops>
struct LeftOverWidth<Ops, true>
{
    using Type = typename Ops::Half;
    static_assert (Type::width == GateLayout<Ops>::leftOver, "the half width must cover the left-over units");
};

// Calls body (ops, offset) for each vector of a 40-unit array; a width that
// leaves units over covers them at its half width.
template <class Ops, class Body>
void forEachUnitVector (Body&& body) noexcept
{
    for (int offset = 0; offset + Ops::width <= hiddenSize; offset += Ops::width)
        body (Ops {}, offset);
    if constexpr (GateLayout<Ops>::leftOver != 0)
        body (typename LeftOverWidth<Ops>::Type {}, hiddenSize - GateLayout<Ops>::leftOver);
}

// A slice's kernel term; for N = 2 and 3 also left in kernelSum.
template <class O, int N>
typename O::Vec kernelTerm (LstmLayer<N>& layer, GateSlice slice, const InputVector& input) noexcept
{
    const auto column = [&layer, slice] (int n) { return O::load (layer.kernel[slice.gate][n] + slice.offset); };

    if constexpr (N == 1)
    {
        return O::mul (column (0), O::broadcast (input.lanes[0]));
    }
    else
    {
        auto sum = O::zero();
        for (int n = 0; n < N; ++n)
            sum = O::add (O::mul (column (n), O::broadcast (input.lanes[n])), sum);
        O::store (layer.kernelSum + slice.offset, sum);
        return sum;
    }
}

// The recurrent sum of a slice, plus the bias, plus the kernel term.
template <class O, int N>
void storePreActivation (LstmLayer<N>& layer, float* const* gates, GateSlice slice, typename O::Vec recurrentSum,
                         const InputVector& input) noexcept
{
    const auto withBias = O::add (recurrentSum, O::load (layer.bias[slice.gate] + slice.offset));
    O::store (gates[slice.gate] + slice.offset, O::add (withBias, kernelTerm<O> (layer, slice, input)));
}

// Ten independent sums keep the adders busy at any width.
constexpr int sumsPerPass = 10;

// The pre-activations of whole vectors first to first + count - 1, and of
// the left-over units if asked: per unit the recurrent sum (source unit 0
// first, starting from zero, over the feeding units), plus the bias, plus
// the kernel term. first and count are template arguments so that every
// load's address is known when the code is compiled.
template <class Ops, int first, int count, bool withLeftOvers, int N>
void preActivations (LstmLayer<N>& layer, float* const* gates, const InputVector& input) noexcept
{
    using Layout = GateLayout<Ops>;
    using Left = typename LeftOverWidth<Ops>::Type;
    typename Ops::Vec sums[count];
    typename Left::Vec leftSums[gateCount];

#pragma GCC unroll 16
    for (int s = 0; s < count; ++s)
        sums[s] = Ops::zero();
    if constexpr (withLeftOvers)
        for (auto& sum : leftSums)
            sum = Left::zero();

    for (int i = 0; i < layer.feedingUnitCount; ++i)
    {
        const int k = layer.feedingUnits[i];
        const float* const rows[gateCount] = { layer.recurrentKernel[0][k], layer.recurrentKernel[1][k],
                                               layer.recurrentKernel[2][k], layer.recurrentKernel[3][k] };
        const auto previous = Ops::broadcast (layer.hiddenState[k]);
#pragma GCC unroll 16
        for (int s = 0; s < count; ++s)
        {
            const auto at = Layout::whole (first + s);
            sums[s] = Ops::add (Ops::mul (Ops::load (rows[at.gate] + at.offset), previous), sums[s]);
        }
        if constexpr (withLeftOvers)
        {
            const auto previousLeft = Left::broadcast (layer.hiddenState[k]);
            for (int g = 0; g < gateCount; ++g)
            {
                const auto at = Layout::leftOverOf (g);
                leftSums[g] = Left::add (Left::mul (Left::load (rows[g] + at.offset), previousLeft), leftSums[g]);
            }
        }
    }

#pragma GCC unroll 16
    for (int s = 0; s < count; ++s)
        storePreActivation<Ops> (layer, gates, Layout::whole (first + s), sums[s], input);
    if constexpr (withLeftOvers)
        for (int g = 0; g < gateCount; ++g)
            storePreActivation<Left> (layer, gates, Layout::leftOverOf (g), leftSums[g], input);
}

template <class Ops, int N, int... pass>
void allPreActivations (LstmLayer<N>& layer, const InputVector& input, std::integer_sequence<int, pass...>) noexcept
{
    using Layout = GateLayout<Ops>;
    constexpr int lastPass = static_cast<int> (sizeof...(pass)) - 1;
    float* const gates[gateCount] = { layer.forgetGate, layer.inputGate, layer.outputGate, layer.candidateSum };
    (preActivations<Ops, pass * sumsPerPass, std::min (sumsPerPass, Layout::wholeCount - pass * sumsPerPass),
                    pass == lastPass && Layout::leftOver != 0> (layer, gates, input),
     ...);
}

template <class Ops>
void applySigmoid (float* values) noexcept
{
    forEachUnitVector<Ops> ([values] (auto ops, int offset) {
        using O = decltype (ops);
        O::store (values + offset, fastSigmoid<O> (O::load (values + offset)));
    });
}

template <class Ops, int N>
void forward (LstmLayer<N>& layer, const InputVector& input) noexcept
{
    constexpr int passes = (GateLayout<Ops>::wholeCount + sumsPerPass - 1) / sumsPerPass;
    allPreActivations<Ops> (layer, input, std::make_integer_sequence<int, passes> {});

    applySigmoid<Ops> (layer.forgetGate);
    applySigmoid<Ops> (layer.inputGate);
    applySigmoid<Ops> (layer.outputGate);

    forEachUnitVector<Ops> ([&layer] (auto ops, int offset) {
        using O = decltype (ops);
        const auto candidate = fastTanh<O> (O::load (layer.candidateSum + offset));
        const auto kept = O::mul (O::load (layer.forgetGate + offset), O::load (layer.cellState + offset));
        O::store (layer.cellState + offset, O::add (O::mul (candidate, O::load (layer.inputGate + offset)), kept));
    });

    // The previous hidden state feeds every gate above, so it is replaced last.
    forEachUnitVector<Ops> ([&layer] (auto ops, int offset) {
        using O = decltype (ops);
        O::store (layer.hiddenState + offset,
                  O::mul (fastTanh<O> (O::load (layer.cellState + offset)), O::load (layer.outputGate + offset)));
    });
}

} // namespace vellumor::kernels
