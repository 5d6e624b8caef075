#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vellumor
{

// The RMS of one channel over the whole block; 0 for a channel the block
// does not have or a block without samples.
float channelRms (const juce::AudioBuffer<float>& buffer, int channel) noexcept;

// How many dB the processing lowers the level, averaged over 200 blocks and
// smoothed from one average to the next.
class AutoGainEstimator
{
public:
    static constexpr int blocksPerUpdate = 200;

    void update (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& processed) noexcept;
    float getValueDb() const noexcept { return valueDb; }

private:
    float sumInDb = 0.0f;
    float sumOutDb = 0.0f;
    int blockCount = 0;
    const float smoothing = 0.05f;
    float valueDb = 0.0f;
};

} // namespace vellumor
