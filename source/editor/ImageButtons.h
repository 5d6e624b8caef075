#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellumor
{

// Buttons that paint one half of a two-frame picture (top frame, bottom frame).
// A button without a picture draws nothing and still works as a button.

// A toggle: the top frame when off, the bottom frame when on, stretched over
// the whole button. Hovering and pressing change nothing on screen.
class Retrotogglebutton : public juce::ToggleButton
{
public:
    explicit Retrotogglebutton (const juce::String& name);

    juce::Image buttonImage;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Retrotogglebutton)
};

// A push button: the top (dim) frame while up, the bottom (bright) frame
// while held down, drawn into the top half of the button's bounds only. Only
// the drawn icon takes clicks, within the bounds of the shown frame's opaque
// pixels: the empty half below and the transparent margins beside it lie
// over the blank panel, where a stray click must not delete or change a
// preset. Without a picture the whole top half takes clicks.
class RetroCircuitSimpleButton : public juce::Button
{
public:
    explicit RetroCircuitSimpleButton (const juce::String& name);

    juce::Image buttonImage;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    bool hitTest (int x, int y) override;

private:
    int drawnHeight() const noexcept { return getHeight() / 2; }
    juce::Rectangle<float> clickableArea();

    // The opaque bounds of the up and the down frame, in picture pixels
    // from the frame's top left, measured once per picture.
    juce::Image measuredPicture;
    juce::Rectangle<int> opaqueFrameBounds[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RetroCircuitSimpleButton)
};

} // namespace vellumor
