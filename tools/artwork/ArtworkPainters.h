#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vellumor::artwork
{

// Large knobs: pointer angle per frame, in degrees clockwise from straight up.
juce::Image paintKnobStrip (int width, int frameHeight, int frames, float radius,
                            float (*pointerDegrees) (int frame));

// Small rings with a lit arc and a transparent middle.
juce::Image paintTrimRingStrip();
juce::Image paintSweepRingStrip (bool litArcShrinks);

// The gain-reduction meter face; the strip adds the needle, frame 0 at the right.
void paintMeterFace (juce::Graphics& g, juce::Rectangle<float> bounds);
juce::Image paintGainReductionStrip();

juce::Image paintLevelBarStrip();

juce::Image paintLampToggle (juce::Colour lampColour);
juce::Image paintPowerSwitch();

enum class Icon { save, remove, previous, next };
juce::Image paintIcon (Icon icon);

juce::Image paintBackground();

} // namespace vellumor::artwork
