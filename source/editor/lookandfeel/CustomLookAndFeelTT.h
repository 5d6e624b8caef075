#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellumor
{

// The tooltip look: a dark, slightly translucent box with a faint outline,
// placed below and to the left of the mouse, holding one line of large text.
class CustomLookAndFeelTT : public juce::LookAndFeel_V2
{
public:
    static constexpr float measureFontHeight = 30.0f;
    static constexpr float drawFontHeight = 40.0f;
    static constexpr int wrapWidth = 255;
    static constexpr int maxTextHeight = 180;
    static constexpr int padding = 20;
    static constexpr int offsetFromMouse = 50;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
};

} // namespace vellumor
