/*
 * Paints the rotary knob strips and the ring strips that surround the knobs. paintKnobStrip draws
 * one knob per frame and turns it by the angle that the caller's pointerDegrees function gives for
 * that frame. The ring strips call drawRing on a fixed 64 px layout centred at (32, 32), and each
 * maps its frame index to a lit arc. drawRing always paints the dark groove; it adds the lit amber
 * arc only when that arc has a positive span.
 */
#include "ArtworkPainters.h"
#include "ArtworkStyle.h"
#include "../../source/editor/PictureTable.h"

namespace vellumor::artwork
{
namespace
{
// Sizes every part as a fraction of r, from 1.06 r for the outer shadow down to 0.1 r for the cap
// rings, so the knob scales as a whole. Angles are in degrees, in the same units that polar and
// arc take.
void drawKnob (juce::Graphics& g, juce::Point<float> c, float r, float pointer)
{
    const auto disc = [c] (float radius) { return juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (c); };

    // Soft shadow cast downwards onto the panel.
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // Two stacked shadows, a wide faint one and a tighter darker one, both moved down by about 5%
    // of the radius.
    g.fillEllipse (disc (r * 1.06f).translated (0.0f, r * 0.05f));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (disc (r * 1.02f).translated (0.0f, r * 0.04f));

    // Skirt with fluting that turns with the knob.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3d3e42), c.x, c.y - r,
                                             juce::Colour (0xff111113), c.x, c.y + r, false));
    g.fillEllipse (disc (r));
    // 36 flutes at 10° apart cover the whole skirt. Each is offset by the pointer angle, so the
    // fluting turns with the knob from frame to frame.
    for (int flute = 0; flute < 36; ++flute)
    {
        const float angle = pointer + static_cast<float> (flute) * 10.0f;
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawLine ({ polar (c, r * 0.87f, angle), polar (c, r * 0.985f, angle) }, r * 0.035f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.drawLine ({ polar (c, r * 0.87f, angle + 2.5f), polar (c, r * 0.985f, angle + 2.5f) }, r * 0.02f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (disc (r - 0.5f), 1.0f);

    // Body and its bevel.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff34353a), c.x, c.y - r * 0.84f,
                                             juce::Colour (0xff0d0d0f), c.x, c.y + r * 0.84f, false));
    g.fillEllipse (disc (r * 0.84f));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    // A light arc from −70° to 70° just inside the body's edge forms its bevel highlight.
    g.strokePath (arc (c, r * 0.83f, -70.0f, 70.0f), juce::PathStrokeType (r * 0.02f));

    // Brushed aluminium cap.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb9bbbf), c.x, c.y - r * 0.6f,
                                             juce::Colour (0xff5a5d62), c.x, c.y + r * 0.6f, false));
    g.fillEllipse (disc (r * 0.6f));
    // Five faint rings at radii 0.1 r to 0.5 r, all inside the 0.6 r cap, suggest turned metal.
    for (int ring = 1; ring < 6; ++ring)
    {
        g.setColour (juce::Colours::black.withAlpha (0.06f));
        g.drawEllipse (disc (r * 0.1f * static_cast<float> (ring)), 1.0f);
    }
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), c.x, c.y - r * 0.6f,
                                             juce::Colours::transparentWhite, c.x, c.y + r * 0.1f, false));
    g.fillEllipse (disc (r * 0.6f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.45f), c.x - r * 0.22f, c.y - r * 0.32f,
                                             juce::Colours::transparentWhite, c.x - r * 0.22f, c.y - r * 0.02f, true));
    // An off-centre oval highlight, up and left of the centre, gives the cap its shine.
    g.fillEllipse (juce::Rectangle<float> (r * 0.5f, r * 0.3f).withCentre ({ c.x - r * 0.2f, c.y - r * 0.3f }));
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (disc (r * 0.6f), r * 0.02f);

    // Pointer: a cream line across the body and an engraved line on the cap.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The pointer's shadow runs 1 px below the pointer along the same radii (0.64 r to 0.93 r) and
    // is a little wider than the cream line drawn over it.
    g.drawLine ({ polar (c, r * 0.64f, pointer).translated (0.0f, 1.0f), polar (c, r * 0.93f, pointer).translated (0.0f, 1.0f) }, r * 0.07f);
    g.setColour (palette::engraving);
    juce::Path pointerLine;
    pointerLine.startNewSubPath (polar (c, r * 0.64f, pointer));
    pointerLine.lineTo (polar (c, r * 0.93f, pointer));
    g.strokePath (pointerLine, juce::PathStrokeType (r * 0.06f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    juce::Path capLine;
    // The engraved line on the cap runs from 0.18 r to 0.54 r, so it stays within the 0.6 r cap.
    capLine.startNewSubPath (polar (c, r * 0.18f, pointer));
    capLine.lineTo (polar (c, r * 0.54f, pointer));
    g.setColour (juce::Colour (0xff303134));
    g.strokePath (capLine, juce::PathStrokeType (r * 0.035f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The ring's groove, then the lit arc with a glow.
void drawRing (juce::Graphics& g, float fromDegrees, float toDegrees, bool fullCircle)
{
    // The ring uses fixed pixel geometry: centre (32, 32), radius 26, so it fits a 64 px frame.
    const juce::Point<float> c { 32.0f, 32.0f };
    constexpr float radius = 26.0f;
    // A full-circle groove runs all the way round; otherwise it spans 270°, from −135° to 135°.
    const float start = fullCircle ? 0.0f : -135.0f;
    const float end = fullCircle ? 360.0f : 135.0f;

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (arc (c, radius, start, end), juce::PathStrokeType (7.0f));
    g.setColour (palette::amberGlass);
    g.strokePath (arc (c, radius, start, end), juce::PathStrokeType (4.0f));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    // A thin light arc 3.5 px outside the groove acts as its outer bevel.
    g.strokePath (arc (c, radius + 3.5f, start, end), juce::PathStrokeType (1.0f));

    // An empty or reversed span leaves the bare groove, which is how the unlit frames are drawn.
    if (toDegrees - fromDegrees <= 0.0f)
        return;
    const auto lit = arc (c, radius, fromDegrees, toDegrees);
    g.setColour (palette::amber.withAlpha (0.25f));
    // The lit arc is drawn three times: a wide translucent glow with rounded ends, a solid core
    // with butt ends, and a thin bright centre line.
    g.strokePath (lit, juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (palette::amber);
    g.strokePath (lit, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    g.setColour (juce::Colour (0xfffff0c8));
    g.strokePath (lit, juce::PathStrokeType (1.2f));
}
} // namespace

juce::Image paintKnobStrip (int width, int frameHeight, int frames, float radius, float (*pointerDegrees) (int))
{
    // The knob is centred in each frame; radius is in pixels and is independent of the frame size.
    const juce::Point<float> centre { static_cast<float> (width) * 0.5f, static_cast<float> (frameHeight) * 0.5f };
    return renderStrip (width, frameHeight, frames, [&] (juce::Graphics& g, int frame)
    {
        // pointerDegrees maps a frame index to the knob's angle, so the caller decides the sweep
        // and its direction.
        drawKnob (g, centre, radius, pointerDegrees (frame));
    });
}

juce::Image paintTrimRingStrip()
{
    const auto& spec = pictures::trimKnob;
    return renderStrip (spec.width, spec.frameHeight(), spec.frames, [] (juce::Graphics& g, int frame)
    {
        // 1 to 64 grow anticlockwise from the top, 66 to 129 clockwise; 0 and 65 unlit.
        constexpr int centreFrame = 65;
        if (frame == 0 || frame == centreFrame)
            drawRing (g, 0.0f, 0.0f, true);
        else if (frame < centreFrame)
            drawRing (g, -180.0f * static_cast<float> (frame) / 64.0f, 0.0f, true);
        else
            drawRing (g, 0.0f, 180.0f * static_cast<float> (frame - centreFrame) / 64.0f, true);
    });
}

juce::Image paintSweepRingStrip (bool litArcShrinks)
{
    const auto& spec = litArcShrinks ? pictures::lowPassKnob : pictures::highPassKnob;
    return renderStrip (spec.width, spec.frameHeight(), spec.frames, [litArcShrinks] (juce::Graphics& g, int frame)
    {
        // The edge moves linearly from −135° at frame 0 to 135° at frame 59. Example: frame 30
        // gives −135 + 270 × 30 / 59 ≈ 2.3°.
        const float edge = -135.0f + 270.0f * static_cast<float> (frame) / 59.0f;
        if (litArcShrinks)
            drawRing (g, edge, 135.0f, false);
        else
            drawRing (g, -135.0f, edge, false);
    });
}

} // namespace vellumor::artwork
