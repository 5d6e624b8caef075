/*
 * Estimates how much the processing lowers the level. Each block's per-channel RMS of input and
 * output is averaged over channels and converted to dB. The results are summed for 200 blocks, and
 * the mean difference then moves the estimate 5% of the way toward itself.
 */
#include "AutoGainEstimator.h"

#include <cmath>

namespace vellumor
{

namespace
{

float levelDb (float level) noexcept
{
    // Silence and anything below 1e-5 read -100 dB, so a silent block adds a finite value. For
    // example, 0.5 gives about -6.02 dB.
    return level > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
}

} // namespace

float channelRms (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (channel >= buffer.getNumChannels() || buffer.getNumSamples() == 0)
        return 0.0f;
    return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
}

void AutoGainEstimator::update (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& processed) noexcept
{
    float sumIn = 0.0f, sumOut = 0.0f;
    for (int channel = 0; channel < input.getNumChannels(); ++channel)
    {
        sumIn += channelRms (input, channel);
        sumOut += channelRms (processed, channel);
    }
    // A buffer without channels gives a mean of 0, which counts as -100 dB.
    const float meanIn = input.getNumChannels() > 0 ? sumIn / static_cast<float> (input.getNumChannels()) : 0.0f;
    const float meanOut =
        processed.getNumChannels() > 0 ? sumOut / static_cast<float> (processed.getNumChannels()) : 0.0f;

    // A block too loud to measure would make the sums infinite, and the
    // estimate NaN from then on: it is left out.
    if (! std::isfinite (meanIn) || ! std::isfinite (meanOut))
        return;

    sumInDb += levelDb (meanIn);
    sumOutDb += levelDb (meanOut);

    if (++blockCount >= blocksPerUpdate)
    {
        const float n = static_cast<float> (blocksPerUpdate);
        // For example, input averaging -10 dB and output averaging -16 dB give 6. Starting from 0,
        // the estimate becomes 0 + 0.05 × 6 = 0.3 dB.
        valueDb = valueDb + smoothing * (sumInDb / n - sumOutDb / n - valueDb);
        sumInDb = sumOutDb = 0.0f;
        blockCount = 0;
    }
}

} // namespace vellumor
