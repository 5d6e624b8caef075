#pragma once

#include <vector>

namespace vellumor
{

// Sliding RMS over the last `length` samples pushed, whatever channel they came from.
class RmsWindow
{
public:
    RmsWindow();

    void prepare (double rate);
    void push (float x) noexcept
    {
        auto& oldest = ring[static_cast<std::size_t> (writeIndex)];
        sumOfSquares = sumOfSquares - oldest * oldest;
        oldest = x;
        sumOfSquares = sumOfSquares + x * x;
        // A compare, not a modulo: this runs for every sample of every channel.
        if (++writeIndex == length)
        {
            writeIndex = 0;
            recomputeSum();
        }
    }
    float getRms() const noexcept;
    int getLength() const noexcept { return length; }

private:
    void recomputeSum() noexcept;

    float sampleRate = 44100.0f;
    // 300 ms: the gain-reduction display follows the level, not single waves.
    const float windowMs = 300.0f;
    int length = 13230;
    std::vector<float> ring;
    float sumOfSquares = 0.0f;
    int writeIndex = 0;
};

} // namespace vellumor
