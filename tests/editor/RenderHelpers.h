#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellumor::testing
{

// A strip whose frame i is filled with a colour that encodes i, so a drawn
// frame can be read back from a single pixel.
inline juce::Colour frameColour (int frame)
{
    return juce::Colour (static_cast<juce::uint8> (frame), static_cast<juce::uint8> (255 - frame), 77);
}

inline juce::Image makeNumberedStrip (int width, int frameHeight, int frames)
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * frames, true);
    juce::Graphics g (strip);
    for (int i = 0; i < frames; ++i)
    {
        g.setColour (frameColour (i));
        g.fillRect (0, i * frameHeight, width, frameHeight);
    }
    return strip;
}

// The frame whose colour a pixel shows, or -1 when the pixel matches none.
inline int frameShownAt (const juce::Image& image, int x, int y, int frames)
{
    const auto pixel = image.getPixelAt (x, y);
    for (int i = 0; i < frames; ++i)
        if (pixel == frameColour (i))
            return i;
    return -1;
}

inline juce::Image renderComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

inline bool imagesEqual (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

inline bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

} // namespace vellumor::testing
