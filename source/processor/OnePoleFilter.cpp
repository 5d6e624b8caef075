/*
 * Sets up the shared first-order filters. prepare must run first: setCutoff derives g = tan(pi × f
 * / rate) from the inverse rate, and h = 1 / (1 + g).
 */
#include "OnePoleFilter.h"

#include <cmath>

namespace vellumor
{

void OnePoleFilter::prepare (double sampleRate, int numChannels)
{
    inverseSampleRate = static_cast<float> (1.0 / sampleRate);
    states.resize (static_cast<std::size_t> (numChannels), 0.0f);
}

void OnePoleFilter::reset() noexcept
{
    for (auto& s : states)
        s = 0.0f;
}

void OnePoleFilter::setCutoff (float frequency) noexcept
{
    constexpr float pi = 3.1415927f;
    g = std::tan (inverseSampleRate * (pi * frequency));
    h = 1.0f / (1.0f + g);
}

} // namespace vellumor
