/*
 * Draws two-frame button pictures and limits a push button's clicks to the opaque part of its
 * shown frame. Both buttons paint through drawHalfPicture. The push button's hitTest asks
 * clickableArea, which measures each frame's opaque bounds once per picture and scales them from
 * picture pixels to the button's drawn top half.
 */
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
    // A null picture, or one less than two rows tall, draws nothing.
    if (picture.isNull() || half == 0)
        return;

    // The chosen frame is stretched over the given size. The toggle passes its full height, the
    // push button only its top half.
    g.drawImage (picture, 0, 0, width, height, 0, bottomHalf ? half : 0, picture.getWidth(), half, false);
}

// The smallest rectangle holding every pixel of the frame that is not fully
// transparent, relative to the frame's top left.
juce::Rectangle<int> opaqueBounds (const juce::Image& picture, juce::Rectangle<int> frame)
{
    const juce::Image::BitmapData pixels (picture, frame.getX(), frame.getY(), frame.getWidth(), frame.getHeight());
    juce::Rectangle<int> bounds;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
    return bounds;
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
    return clickableArea().contains (juce::Point<int> (x, y).toFloat()) && juce::Button::hitTest (x, y);
}

juce::Rectangle<float> RetroCircuitSimpleButton::clickableArea()
{
    const int half = buttonImage.getHeight() / 2;
    if (buttonImage.isNull() || half == 0)
        return juce::Rectangle<int> (getWidth(), drawnHeight()).toFloat();

    // Images compare equal when they share pixel data, so assigning a new picture starts one new
    // measurement.
    if (measuredPicture != buttonImage)
    {
        measuredPicture = buttonImage;
        for (int frame = 0; frame < 2; ++frame)
            opaqueFrameBounds[frame] = opaqueBounds (buttonImage, { 0, frame * half, buttonImage.getWidth(), half });
    }

    const auto toButton = juce::AffineTransform::scale (static_cast<float> (getWidth()) / static_cast<float> (buttonImage.getWidth()),
                                                        static_cast<float> (drawnHeight()) / static_cast<float> (half));
    // Example: a 60 x 120 picture on a button 24 wide and 48 high is drawn into 24 x 24 at scale
    // 0.4, so opaque bounds (10, 10, 40, 40) become (4, 4, 16, 16). An empty frame takes no clicks
    // at all.
    return opaqueFrameBounds[isDown() ? 1 : 0].toFloat().transformedBy (toButton);
}

} // namespace vellumor
