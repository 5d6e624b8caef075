#pragma once

// The twelve parameters as a host sees them, in the host's order: the
// processor's own tests and the tests of the built plug-ins check the same
// table.

namespace vellumor::testing
{

struct ExpectedParameter
{
    const char* id; // also the label
    const char* name;
    bool isSwitch;
    float start, end, step, defaultValue;
};

inline constexpr ExpectedParameter expectedParameters[] = {
    { "intrimKnob", "Input Adj", false, -12.0f, 12.0f, 0.1f, 0.0f },
    { "outtrimKnob", "Output Adj", false, -12.0f, 12.0f, 0.1f, 0.0f },
    { "drymixKnob", "Dry Mix", false, 0.0f, 100.0f, 0.001f, 100.0f },
    { "driveKnob", "Drive", false, 0.01f, 1.0f, 0.0001f, 0.01f },
    { "outPKnob", "Output", false, -10.0f, 10.0f, 0.0001f, 0.0f },
    { "RatioKnob", "Ratio", false, 0.0f, 5.0f, 1.0f, 3.0f },
    { "DecayKnob", "Decay Time", false, 0.0f, 5.0f, 1.0f, 3.0f },
    { "lpKnob", "Low Pass", false, 8000.0f, 20000.0f, 0.1f, 20000.0f },
    { "hpKnob", "High Pass Filter", false, 20.0f, 110.0f, 0.1f, 20.0f },
    { "ultraButton", "Ultra Mode", true, 0.0f, 1.0f, 1.0f, 0.0f },
    { "powerButton", "Power Switch", true, 0.0f, 1.0f, 1.0f, 1.0f },
    { "AGButton", "AUTOGAIN", true, 0.0f, 1.0f, 1.0f, 1.0f },
};

} // namespace vellumor::testing
