#pragma once

#include <juce_dsp/juce_dsp.h>

namespace vellumor
{

// A gain whose changes ramp by an equal ratio per sample. Drive and the
// make-up that answers it ramp together this way: their decibels then cancel
// on every sample of the ramp, where two straight-line ramps would bulge by
// up to tens of decibels between their ends.
class GeometricGain
{
public:
    // A geometric ramp can neither start nor end at 0: smaller gains, below
    // -100 dB, are held at this one.
    static constexpr float smallestGain = 1.0e-5f;

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;
    void setRampDurationSeconds (double seconds) noexcept;
    void setGainLinear (float newGain) noexcept;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> gain;
    bool hasGain = false;
    double sampleRate = 0.0;
    double rampSeconds = 0.0;
};

} // namespace vellumor
