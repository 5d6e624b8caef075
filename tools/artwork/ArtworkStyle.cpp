/*
 * Implements the shared helpers for the artwork. Angles everywhere are degrees measured clockwise
 * from straight up. The display typeface lives in one function-local static, which setTypeface
 * must fill before labelFont or any text drawing runs. labelFont turns a wanted capital height
 * into a font height by measuring the outline of an "H". Engraved text is drawn twice, a shadow
 * first and the face over it.
 */
#include "ArtworkStyle.h"

namespace vellumor::artwork
{
namespace
{
// Empty until setTypeface is called; every Font built here reads it.
juce::Typeface::Ptr& displayFace()
{
    static juce::Typeface::Ptr face;
    return face;
}

// Capital height as a fraction of font height, measured on an "H" at height 100. If the H measures
// 70, this returns 0.7, and labelFont(18) asks for a font height of about 25.7. It is recomputed
// on every call.
float capitalsPerHeight()
{
    juce::Font probe (displayFace());
    probe.setHeight (100.0f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (probe, "H", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds().getHeight() / 100.0f;
}
} // namespace

juce::Point<float> polar (juce::Point<float> centre, float radius, float degrees)
{
    const float radians = juce::degreesToRadians (degrees);
    // Screen y grows downward, so y subtracts the cosine: 0 degrees is above the centre and 90 is
    // to its right.
    return { centre.x + radius * std::sin (radians), centre.y - radius * std::cos (radians) };
}

juce::Path arc (juce::Point<float> centre, float radius, float fromDegrees, float toDegrees)
{
    juce::Path path;
    // addCentredArc measures angles clockwise from twelve o'clock too, so degrees pass straight
    // through once converted. True starts a new sub-path.
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f,
                        juce::degreesToRadians (fromDegrees), juce::degreesToRadians (toDegrees), true);
    return path;
}

void setTypeface (juce::Typeface::Ptr typeface)
{
    displayFace() = std::move (typeface);
}

juce::Font labelFont (float capitalHeight, float extraKerning)
{
    juce::Font font (displayFace());
    font.setHeight (capitalHeight / capitalsPerHeight());
    font.setExtraKerningFactor (extraKerning);
    return font;
}

void drawEngraved (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, const juce::Font& font, juce::Colour colour)
{
    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // The shadow is drawn first and offset 1.5 pixels down, so the face covers all of it except a
    // thin lower edge.
    g.drawText (text, area.translated (0.0f, 1.5f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

void drawEngravedAt (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                     const juce::Font& font, juce::Colour colour)
{
    // Pads the box around the measured text so drawText has room and does not shrink or cut it.
    const float width = font.getStringWidthFloat (text) + 8.0f;
    const float height = font.getHeight() + 4.0f;
    drawEngraved (g, text, juce::Rectangle<float> (width, height).withCentre (centre),
                  juce::Justification::centred, font, colour);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotDegrees)
{
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (head.translated (0.0f, 1.5f).expanded (1.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc9cacc), centre.x - radius * 0.5f, centre.y - radius,
                                             juce::Colour (0xff55575b), centre.x + radius * 0.5f, centre.y + radius, false));
    g.fillEllipse (head);
    const auto a = polar (centre, radius * 0.75f, slotDegrees);
    const auto b = polar (centre, radius * 0.75f, slotDegrees + 180.0f);
    g.setColour (juce::Colour (0xff2a2b2e));
    // The slot spans the head's diameter through both ends of the given angle, at 0.28 of the
    // radius in thickness.
    g.drawLine ({ a, b }, radius * 0.28f);
}

} // namespace vellumor::artwork
