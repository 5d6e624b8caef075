#pragma once

#include <vector>

namespace vellumor
{

// First-order filter in topology-preserving form, one state per channel.
class OnePoleFilter
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset() noexcept;

    // Coefficients for a cutoff; the same for every sample of a block.
    void setCutoff (float frequency) noexcept;

    float processHighPass (float x, int channel) noexcept
    {
        auto& s = states[static_cast<std::size_t> (channel)];
        const float y = (x - s) * h;
        s = 2.0f * (x - y) - s;
        return y;
    }

    float processLowPass (float x, int channel) noexcept
    {
        auto& s = states[static_cast<std::size_t> (channel)];
        const float y = (g * x + s) * h;
        s = 2.0f * y - s;
        return y;
    }

    float getInverseSampleRate() const noexcept { return inverseSampleRate; }

private:
    float inverseSampleRate = 0.0f;
    float g = 0.0f;
    float h = 0.0f;
    std::vector<float> states;
};

} // namespace vellumor
