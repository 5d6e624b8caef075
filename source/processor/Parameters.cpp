/*
 * Declares the plug-in's twelve parameters from two tables: nine ranged floats and three on/off
 * switches. createParameterLayout adds the floats, then the switches, and that is the order the
 * host sees. rawParameterOrder follows ParameterIndex instead, which is the order the processor
 * reads raw values in.
 */
#include "Parameters.h"

namespace vellumor
{

namespace
{

struct FloatSpec
{
    const char* id;
    const char* name;
    float start, end, step, defaultValue;
};

struct SwitchSpec
{
    const char* id;
    const char* name;
    bool defaultValue;
};

// Ratio and Decay Time step by 1 over 0 to 5, so they hold only the whole values that pick a model
// slot. The processor reads Dry Mix as the wet share: at the default of 100, the dry gain is 0.
constexpr FloatSpec floatParameters[] = {
    { ParameterIds::intrimKnob, "Input Adj", -12.0f, 12.0f, 0.1f, 0.0f },
    { ParameterIds::outtrimKnob, "Output Adj", -12.0f, 12.0f, 0.1f, 0.0f },
    { ParameterIds::drymixKnob, "Dry Mix", 0.0f, 100.0f, 0.001f, 100.0f },
    { ParameterIds::driveKnob, "Drive", 0.01f, 1.0f, 0.0001f, 0.01f },
    { ParameterIds::outPKnob, "Output", -10.0f, 10.0f, 0.0001f, 0.0f },
    { ParameterIds::RatioKnob, "Ratio", 0.0f, 5.0f, 1.0f, 3.0f },
    { ParameterIds::DecayKnob, "Decay Time", 0.0f, 5.0f, 1.0f, 3.0f },
    { ParameterIds::lpKnob, "Low Pass", 8000.0f, 20000.0f, 0.1f, 20000.0f },
    { ParameterIds::hpKnob, "High Pass Filter", 20.0f, 110.0f, 0.1f, 20.0f },
};

constexpr SwitchSpec switchParameters[] = {
    { ParameterIds::ultraButton, "Ultra Mode", false },
    { ParameterIds::powerButton, "Power Switch", true },
    { ParameterIds::AGButton, "AUTOGAIN", true },
};

} // namespace

// The processor's constructor binds parameterValues[i] to entry i. A swapped entry would therefore
// feed one parameter's value to another's index.
const std::array<const char*, parameterCount> rawParameterOrder = {
    ParameterIds::outtrimKnob, ParameterIds::intrimKnob, ParameterIds::drymixKnob, ParameterIds::driveKnob,
    ParameterIds::RatioKnob,   ParameterIds::DecayKnob,  ParameterIds::lpKnob,     ParameterIds::hpKnob,
    ParameterIds::powerButton, ParameterIds::ultraButton, ParameterIds::AGButton,  ParameterIds::outPKnob,
};

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& p : floatParameters)
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { p.id, 0 }, p.name, juce::NormalisableRange<float> (p.start, p.end, p.step),
            p.defaultValue, juce::AudioParameterFloatAttributes().withLabel (p.id)));

    for (const auto& p : switchParameters)
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { p.id, 0 }, p.name, p.defaultValue,
                                                                juce::AudioParameterBoolAttributes().withLabel (p.id)));

    return layout;
}

} // namespace vellumor
