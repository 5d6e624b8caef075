#pragma once

#include <cstddef>
#include <vector>

namespace vellumor
{

// Sliding RMS of per-block values over a fixed number of blocks.
class BlockRmsMeter
{
public:
    void prepare (float sampleRate, float blockSize, int windowMs);
    void push (float x) noexcept;
    float getRms() const noexcept;
    std::size_t getNumEntries() const noexcept { return squares.size(); }

private:
    std::size_t writeIndex = 0;
    std::vector<float> squares;
};

} // namespace vellumor
