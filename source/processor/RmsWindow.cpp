#include "RmsWindow.h"

#include <algorithm>
#include <cmath>

namespace vellumor
{

RmsWindow::RmsWindow() : ring (static_cast<std::size_t> (length), 0.0f) {}

void RmsWindow::prepare (double rate)
{
    sampleRate = static_cast<float> (rate);
    // At least one sample, whatever the rate: push wraps only at the length.
    length = static_cast<int> (std::max (1.0f, windowMs / 1000.0f * sampleRate));
    ring.assign (static_cast<std::size_t> (length), 0.0f);
    sumOfSquares = 0.0f;
    writeIndex = 0;
}

// Once per pass over the ring the running sum starts again from the samples
// it holds: rounding drifts it, and a loud sample that swamped the smaller
// ones, or overflowed to infinity, would otherwise leave it wrong for good.
void RmsWindow::recomputeSum() noexcept
{
    sumOfSquares = 0.0f;
    for (const float x : ring)
        sumOfSquares = sumOfSquares + x * x;
}

float RmsWindow::getRms() const noexcept
{
    // Rounding in the running sum can carry it just below zero.
    const float mean = sumOfSquares / static_cast<float> (length);
    return mean > 0.0f ? std::sqrt (mean) : 0.0f;
}

} // namespace vellumor
