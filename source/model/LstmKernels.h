#pragma once

// The arithmetic of one LSTM step, written once for any vector width. Every
// product is rounded before it is added and sums run in a fixed order, so
// every width gives bit-identical results.
// Build these translation units with -ffp-contract=off.

#include "LstmNetwork.h"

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

// How a width lays the 160 gate rows (f, i, o, g, 40 units each) into
// vectors: each gate in whole vectors as far as they go; where 40 is no
// multiple of the width, the last units of two gates share a vector, the
// earlier gate in the low half. Lanes are independent units, so the layout
// changes no sum.
template <class Ops>
struct GateVectors
{
    using Vec = typename Ops::Vec;
    static constexpr int count = gateCount * hiddenSize / Ops::width;

    // gates[g] points at gate g's 40 units.
    static Vec load (const float* const* gates, int v) noexcept
    {
        if constexpr (leftOver != 0)
            if (! isWhole (v))
                return Ops::loadHalves (gates[firstOfPair (v)] + pairOffset, gates[firstOfPair (v) + 1] + pairOffset);
        return Ops::load (gates[v / wholePerGate] + v % wholePerGate * Ops::width);
    }

    static void store (float* const* gates, int v, Vec value) noexcept
    {
        if constexpr (leftOver != 0)
            if (! isWhole (v))
                return Ops::storeHalves (gates[firstOfPair (v)] + pairOffset, gates[firstOfPair (v) + 1] + pairOffset,
                                         value);
        Ops::store (gates[v / wholePerGate] + v % wholePerGate * Ops::width, value);
    }

private:
    static constexpr int wholePerGate = hiddenSize / Ops::width;
    static constexpr int leftOver = hiddenSize % Ops::width;
    static constexpr int pairOffset = hiddenSize - leftOver;
    static_assert (leftOver == 0 || 2 * leftOver == Ops::width, "left-over units must pair up");

    static constexpr bool isWhole (int v) noexcept { return v < gateCount * wholePerGate; }
    static constexpr int firstOfPair (int v) noexcept { return 2 * (v - gateCount * wholePerGate); }
};

// Calls body (ops, offset) for each vector of a 40-unit array; a width that
// leaves units over covers them at its half width.
template <class Ops, class Body>
void forEachUnitVector (Body&& body) noexcept
{
    for (int offset = 0; offset + Ops::width <= hiddenSize; offset += Ops::width)
        body (Ops {}, offset);
    if constexpr (hiddenSize % Ops::width != 0)
    {
        using Half = typename Ops::Half;
        static_assert (Half::width == hiddenSize % Ops::width, "the half width must cover the rest");
        body (Half {}, hiddenSize - Half::width);
    }
}

// Gate vector v's kernel term; for N = 2 and 3 also left in kernelSum.
template <class Ops, int N>
typename Ops::Vec kernelTerm (LstmLayer<N>& layer, int v, const InputVector& input) noexcept
{
    using Gates = GateVectors<Ops>;
    const auto column = [&layer, v] (int n) {
        const float* const columns[gateCount] = { layer.kernel[0][n], layer.kernel[1][n], layer.kernel[2][n],
                                                  layer.kernel[3][n] };
        return Gates::load (columns, v);
    };

    if constexpr (N == 1)
    {
        return Ops::mul (column (0), Ops::broadcast (input.lanes[0]));
    }
    else
    {
        auto sum = Ops::zero();
        for (int n = 0; n < N; ++n)
            sum = Ops::add (Ops::mul (column (n), Ops::broadcast (input.lanes[n])), sum);
        float* const scratch[gateCount] = { layer.kernelSum, layer.kernelSum, layer.kernelSum, layer.kernelSum };
        Gates::store (scratch, v, sum);
        return sum;
    }
}

// Ten independent sums keep the adders busy at any width.
constexpr int sumsPerPass = 10;

// The pre-activations of gate vectors first to first + 9: per unit the
// recurrent sum (source unit 0 first, starting from zero), plus the bias,
// plus the kernel term. first is a template argument so that every load's
// address is known when the code is compiled.
template <class Ops, int first, int N>
void preActivations (LstmLayer<N>& layer, float* const* gates, const InputVector& input) noexcept
{
    using Gates = GateVectors<Ops>;
    typename Ops::Vec sums[sumsPerPass];

#pragma GCC unroll 16
    for (int s = 0; s < sumsPerPass; ++s)
        sums[s] = Ops::zero();

    for (int k = 0; k < hiddenSize; ++k)
    {
        const auto previous = Ops::broadcast (layer.hiddenState[k]);
        const float* const rows[gateCount] = { layer.recurrentKernel[0][k], layer.recurrentKernel[1][k],
                                               layer.recurrentKernel[2][k], layer.recurrentKernel[3][k] };
#pragma GCC unroll 16
        for (int s = 0; s < sumsPerPass; ++s)
            sums[s] = Ops::add (Ops::mul (Gates::load (rows, first + s), previous), sums[s]);
    }

    const float* const biases[gateCount] = { layer.bias[0], layer.bias[1], layer.bias[2], layer.bias[3] };
#pragma GCC unroll 16
    for (int s = 0; s < sumsPerPass; ++s)
    {
        const auto withBias = Ops::add (sums[s], Gates::load (biases, first + s));
        Gates::store (gates, first + s, Ops::add (withBias, kernelTerm<Ops> (layer, first + s, input)));
    }
}

template <class Ops, int N, int... pass>
void allPreActivations (LstmLayer<N>& layer, const InputVector& input, std::integer_sequence<int, pass...>) noexcept
{
    float* const gates[gateCount] = { layer.forgetGate, layer.inputGate, layer.outputGate, layer.candidateSum };
    (preActivations<Ops, pass * sumsPerPass> (layer, gates, input), ...);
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
    constexpr int passes = GateVectors<Ops>::count / sumsPerPass;
    static_assert (passes * sumsPerPass == GateVectors<Ops>::count, "passes of ten vectors cover the gates");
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
