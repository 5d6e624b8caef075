#include "GeometricGain.h"

namespace vellumor
{

void GeometricGain::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    sampleRate = spec.sampleRate;
    gain.reset (sampleRate, rampSeconds);
}

void GeometricGain::setRampDurationSeconds (double seconds) noexcept
{
    rampSeconds = seconds;
    if (sampleRate > 0.0)
        gain.reset (sampleRate, rampSeconds);
}

void GeometricGain::setGainLinear (float newGain) noexcept
{
    const float target = std::max (smallestGain, newGain);
    // The first gain applies at once: a ramp from unity would drive the models
    // hard for a moment, and the output fades in after preparation anyway.
    if (hasGain)
        gain.setTargetValue (target);
    else
        gain.setCurrentAndTargetValue (target);
    hasGain = true;
}

void GeometricGain::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto numChannels = block.getNumChannels();
    if (! gain.isSmoothing())
    {
        block.multiplyBy (gain.getTargetValue());
        return;
    }
    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const float g = gain.getNextValue();
        for (size_t channel = 0; channel < numChannels; ++channel)
            block.getChannelPointer (channel)[i] *= g;
    }
}

} // namespace vellumor
