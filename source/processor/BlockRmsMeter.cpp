/*
 * Keeps a ring of squared per-block values long enough to span windowMs. push overwrites the
 * oldest entry, and getRms takes the root of the mean of all entries, with slots not yet filled
 * still counting as zeros.
 */
#include "BlockRmsMeter.h"

#include <cmath>

namespace vellumor
{

void BlockRmsMeter::prepare (float sampleRate, float blockSize, int windowMs)
{
    // For example, 300 ms at 48000 Hz with 512-sample blocks gives 28.125, truncated to 28
    // entries. A window shorter than one block gives none.
    const float count = static_cast<float> (windowMs) * sampleRate / (blockSize * 1000.0f);
    squares.assign (static_cast<std::size_t> (count), 0.0f);
    writeIndex = 0;
}

void BlockRmsMeter::push (float x) noexcept
{
    if (squares.empty())
        return;
    squares[writeIndex] = x * x;
    writeIndex = (writeIndex + 1) % squares.size();
}

float BlockRmsMeter::getRms() const noexcept
{
    if (squares.empty())
        return 0.0f;
    float sum = 0.0f;
    for (const float square : squares)
        sum += square;
    return std::sqrt (sum / static_cast<float> (squares.size()));
}

} // namespace vellumor
