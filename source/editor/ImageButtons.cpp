#include "ImageButtons.h"

namespace vellumor
{
namespace
{
// Frames are half the picture's height, rounded down: an odd last row is
// never drawn.
void drawHalfPicture (juce::Graphics& g, const juce::Image& picture, bool bottomHalf, int width, int height)
{
    const int half = picture.getHeight() / 2;
    if (picture.isNull() || half == 0)
        return;

    g.drawImage (picture, 0, 0, width, height, 0, bottomHalf ? half : 0, picture.getWidth(), half, false);
}
} // namespace

Retrotogglebutton::Retrotogglebutton (const juce::String& name)
    : juce::ToggleButton (name)
{
}

void Retrotogglebutton::paintButton (juce::Graphics& g, bool, bool)
{
    drawHalfPicture (g, buttonImage, getToggleState(), getWidth(), getHeight());
}

RetroCircuitSimpleButton::RetroCircuitSimpleButton (const juce::String& name)
    : juce::Button (name)
{
}

void RetroCircuitSimpleButton::paintButton (juce::Graphics& g, bool, bool down)
{
    drawHalfPicture (g, buttonImage, down, getWidth(), drawnHeight());
}

bool RetroCircuitSimpleButton::hitTest (int x, int y)
{
    return y < drawnHeight() && juce::Button::hitTest (x, y);
}

} // namespace vellumor
