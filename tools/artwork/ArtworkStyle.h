#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>

// Shared palette and drawing helpers of the panel artwork. Everything here is
// deterministic: no system fonts, no time, no unseeded randomness.
namespace vellumor::artwork
{

namespace palette
{
inline const juce::Colour panel { 0xff2d2e31 };
inline const juce::Colour panelDark { 0xff1b1c1e };
inline const juce::Colour topBar { 0xff161719 };
inline const juce::Colour engraving { 0xffe9e1cf };
inline const juce::Colour engravingDim { 0xffa9a293 };
inline const juce::Colour amber { 0xffffb13b };
inline const juce::Colour amberDeep { 0xffe0701c };
inline const juce::Colour amberGlass { 0xff3b2814 };
inline const juce::Colour meterFace { 0xfff1e6c8 };
inline const juce::Colour meterFaceEdge { 0xffd3bf92 };
inline const juce::Colour ink { 0xff1d1b18 };
inline const juce::Colour needleRed { 0xffb3261e };
} // namespace palette

// A small linear congruential generator: the same sequence on every machine.
class Grain
{
public:
    explicit Grain (std::uint32_t seed) : state (seed) {}
    float next() noexcept  // in [0, 1)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) / 16777216.0f;
    }

private:
    std::uint32_t state;
};

// Angles are in degrees, 0 pointing straight up, growing clockwise.
juce::Point<float> polar (juce::Point<float> centre, float radius, float degrees);
juce::Path arc (juce::Point<float> centre, float radius, float fromDegrees, float toDegrees);

// Sizes of the panel's text, given as the height of its capitals in design
// pixels. The editor opens at 0.4 of the design, where 18 design pixels make
// about 7 screen pixels: the least that still reads, so nothing is smaller.
namespace capitals
{
inline constexpr float legend = 18.0f;  // scale values and small labels
inline constexpr float title = 21.0f;   // the names of controls and sections
inline constexpr float logo = 30.0f;
} // namespace capitals

// Fonts on the embedded display face, sized by the height of their capitals.
void setTypeface (juce::Typeface::Ptr typeface);
juce::Font labelFont (float capitalHeight, float extraKerning = 0.12f);

// Text engraved into the panel: a dark shadow below a light face.
void drawEngraved (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, const juce::Font& font, juce::Colour colour);
void drawEngravedAt (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                     const juce::Font& font, juce::Colour colour);

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotDegrees);

// Renders frames into a strip of equal frames stacked from top to bottom.
// Each frame is drawn on its own image and copied in, so a frame's pixels do
// not depend on where in the strip it lies.
template <typename DrawFrame>
juce::Image renderStrip (int width, int frameHeight, int frames, DrawFrame&& drawFrame)
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * frames, true);
    juce::Image::BitmapData stripPixels (strip, juce::Image::BitmapData::writeOnly);
    for (int frame = 0; frame < frames; ++frame)
    {
        juce::Image single (juce::Image::ARGB, width, frameHeight, true);
        {
            juce::Graphics g (single);
            drawFrame (g, frame);
        }
        const juce::Image::BitmapData framePixels (single, juce::Image::BitmapData::readOnly);
        for (int row = 0; row < frameHeight; ++row)
            std::memcpy (stripPixels.getLinePointer (frame * frameHeight + row), framePixels.getLinePointer (row),
                         static_cast<size_t> (width * framePixels.pixelStride));
    }
    return strip;
}

} // namespace vellumor::artwork
