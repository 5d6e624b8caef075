#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vellumor
{

// The parameter IDs, exactly as hosts, presets and the editor know them.
namespace ParameterIds
{
inline constexpr const char* intrimKnob = "intrimKnob";
inline constexpr const char* outtrimKnob = "outtrimKnob";
inline constexpr const char* drymixKnob = "drymixKnob";
inline constexpr const char* driveKnob = "driveKnob";
inline constexpr const char* outPKnob = "outPKnob";
inline constexpr const char* RatioKnob = "RatioKnob";
inline constexpr const char* DecayKnob = "DecayKnob";
inline constexpr const char* lpKnob = "lpKnob";
inline constexpr const char* hpKnob = "hpKnob";
inline constexpr const char* ultraButton = "ultraButton";
inline constexpr const char* powerButton = "powerButton";
inline constexpr const char* AGButton = "AGButton";
} // namespace ParameterIds

// Index into the processor's raw parameter values, in the order the
// processing chain reads them.
enum ParameterIndex : int
{
    outtrimIndex = 0,
    intrimIndex,
    drymixIndex,
    driveIndex,
    ratioIndex,
    decayIndex,
    lowPassIndex,
    highPassIndex,
    powerIndex,
    ultraIndex,
    autoGainIndex,
    outputIndex,
    parameterCount
};

// IDs in ParameterIndex order.
extern const std::array<const char*, parameterCount> rawParameterOrder;

// The twelve parameters in the order the host sees them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace vellumor
