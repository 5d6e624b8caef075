#pragma once

// The arithmetic of one LSTM step, written once for any vector width. Every
// product is rounded before it is added and sums run in a fixed order, so a
// four-wide and an eight-wide instantiation give bit-identical results.
// Build these translation units with -ffp-contract=off.

#include "LstmNetwork.h"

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

// Ten independent sums keep the adders busy at either width: one gate at a
// time four wide, two gates at a time eight wide.
template <class Ops>
constexpr int gatesPerPass = 10 * Ops::width / hiddenSize;

// targets[g] = the recurrent sum of gate firstGate + g, for each unit source
// unit 0 first, starting from zero.
template <class Ops, int N>
void recurrentSums (const LstmLayer<N>& layer, int firstGate, float* const* targets) noexcept
{
    constexpr int vectorsPerGate = hiddenSize / Ops::width;
    constexpr int count = vectorsPerGate * gatesPerPass<Ops>;
    typename Ops::Vec sums[count];

#pragma GCC unroll 16
    for (int s = 0; s < count; ++s)
        sums[s] = Ops::zero();

    for (int k = 0; k < hiddenSize; ++k)
    {
        const auto previous = Ops::broadcast (layer.hiddenState[k]);
#pragma GCC unroll 16
        for (int s = 0; s < count; ++s)
        {
            const float* row = layer.recurrentKernel[firstGate + s / vectorsPerGate][k];
            sums[s] = Ops::add (Ops::mul (Ops::load (row + (s % vectorsPerGate) * Ops::width), previous), sums[s]);
        }
    }

#pragma GCC unroll 16
    for (int s = 0; s < count; ++s)
        Ops::store (targets[s / vectorsPerGate] + (s % vectorsPerGate) * Ops::width, sums[s]);
}

// target (holding the recurrent sum) += bias, then += the kernel term: the
// gate's pre-activation.
template <class Ops, int N>
void addBiasAndKernelTerm (LstmLayer<N>& layer, int gate, float* target, const InputVector& input) noexcept
{
    for (int offset = 0; offset < hiddenSize; offset += Ops::width)
    {
        typename Ops::Vec kernelTerm;
        if constexpr (N == 1)
        {
            kernelTerm = Ops::mul (Ops::load (layer.kernel[gate][0] + offset), Ops::broadcast (input.lanes[0]));
        }
        else
        {
            kernelTerm = Ops::zero();
            for (int n = 0; n < N; ++n)
                kernelTerm = Ops::add (Ops::mul (Ops::load (layer.kernel[gate][n] + offset), Ops::broadcast (input.lanes[n])),
                                       kernelTerm);
            Ops::store (layer.kernelSum + offset, kernelTerm);
        }

        const auto withBias = Ops::add (Ops::load (target + offset), Ops::load (layer.bias[gate] + offset));
        Ops::store (target + offset, Ops::add (withBias, kernelTerm));
    }
}

template <class Ops>
void applySigmoid (float* values) noexcept
{
    for (int offset = 0; offset < hiddenSize; offset += Ops::width)
        Ops::store (values + offset, fastSigmoid<Ops> (Ops::load (values + offset)));
}

template <class Ops, int N>
void forward (LstmLayer<N>& layer, const InputVector& input) noexcept
{
    float* const gateValues[gateCount] = { layer.forgetGate, layer.inputGate, layer.outputGate, layer.candidateSum };
    for (int gate = 0; gate < gateCount; gate += gatesPerPass<Ops>)
        recurrentSums<Ops> (layer, gate, gateValues + gate);

    for (int gate = 0; gate < gateCount; ++gate)
        addBiasAndKernelTerm<Ops> (layer, gate, gateValues[gate], input);

    applySigmoid<Ops> (layer.forgetGate);
    applySigmoid<Ops> (layer.inputGate);
    applySigmoid<Ops> (layer.outputGate);

    for (int offset = 0; offset < hiddenSize; offset += Ops::width)
    {
        const auto candidate = fastTanh<Ops> (Ops::load (layer.candidateSum + offset));
        const auto kept = Ops::mul (Ops::load (layer.forgetGate + offset), Ops::load (layer.cellState + offset));
        Ops::store (layer.cellState + offset, Ops::add (Ops::mul (candidate, Ops::load (layer.inputGate + offset)), kept));
    }

    // The previous hidden state feeds every gate above, so it is replaced last.
    for (int offset = 0; offset < hiddenSize; offset += Ops::width)
        Ops::store (layer.hiddenState + offset,
                    Ops::mul (fastTanh<Ops> (Ops::load (layer.cellState + offset)), Ops::load (layer.outputGate + offset)));
}

} // namespace vellumor::kernels
