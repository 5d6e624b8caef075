#include "GainReductionCurve.h"

#include <algorithm>
#include <cmath>

namespace vellumor
{

float gainReductionTarget (float rmsIn, float rmsOut, float exponent) noexcept
{
    const float a = std::max (rmsIn, 0.001f);
    const float b = std::max (rmsOut, 1.0e-6f);
    // In decibels the level below is out - 3.2 × in: a louder input or a quieter
    // output shows more reduction, the input 3.2 times as strongly.
    const double x = static_cast<double> (b) / std::pow (static_cast<double> (a), 3.2);
    const double levelDb = x > 0.0 ? std::max (-100.0, 20.0 * std::log10 (x)) : -100.0;
    // 81 dB spans the display: 81 and above rests at 1, 0 and below shows full
    // reduction; the exponent bends the way between.
    // A negative base has no real power: no reduction shown there.
    const auto v = levelDb > 0.0 ? static_cast<float> (std::pow (levelDb / 81.0, static_cast<double> (exponent))) : 0.0f;
    return std::clamp (v, 0.0f, 1.0f);
}

} // namespace vellumor
