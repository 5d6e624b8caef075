/*
 * Paints the gain-reduction meter face, its needle strip and the segmented level bar. FaceGeometry
 * derives the window, pivot and scale radius from the face's bounds, and the scale, needle and
 * glass painters share that geometry. Positions on the scale go from dB to a 0–1 fraction with
 * fromLeftForDb, then to a needle angle with scaleDegrees. Each meter frame is drawn in a fixed
 * order: face and scale first, then the needle, then the glass. This order lets the hub and
 * reflections cover the needle's base.
 */
#include "ArtworkPainters.h"
#include "ArtworkStyle.h"
#include "../../source/editor/PictureTable.h"

#include <cmath>

namespace vellumor::artwork
{
namespace
{
// So the needle swings through 100° in total, from −50° to 50°.
constexpr float needleSweep = 50.0f;  // degrees either side of vertical

// The face's geometry relative to its bounds.
struct FaceGeometry
{
    // The window is inset 18 px; the pivot sits 34 px above the bottom edge, and the scale radius
    // is 64% of the height.
    explicit FaceGeometry (juce::Rectangle<float> b)
        : bounds (b),
          window (b.reduced (18.0f)),
          pivot (b.getCentreX(), b.getBottom() - 34.0f),
          scaleRadius (b.getHeight() * 0.64f)
    {
    }

    juce::Rectangle<float> bounds, window;
    juce::Point<float> pivot;
    float scaleRadius;
};

// Position along the scale, 0 at the left (no reduction), 1 at the right.
float scaleDegrees (float fromLeft) { return -needleSweep + 2.0f * needleSweep * fromLeft; }
// Maps dB of reduction to the fraction 1 − 10^(−dB/20): 0 dB gives 0, 6 dB gives about 0.5, 10 dB
// gives about 0.68 and 20 dB gives 0.9. The scale is therefore crowded toward the right end.
float fromLeftForDb (float db) { return 1.0f - std::pow (10.0f, -db / 20.0f); }

void drawScale (juce::Graphics& g, const FaceGeometry& face)
{
    const auto c = face.pivot;
    const float r = face.scaleRadius;

    g.setColour (palette::ink);
    g.strokePath (arc (c, r, -needleSweep, needleSweep), juce::PathStrokeType (2.0f));
    g.setColour (palette::needleRed);
    // The red band starts at 10 dB, about 18.4° (−50 + 100 × 0.684), and runs to the right end, 3
    // px inside the black arc.
    g.strokePath (arc (c, r - 3.0f, scaleDegrees (fromLeftForDb (10.0f)), needleSweep), juce::PathStrokeType (4.0f));

    for (float db = 0.0f; db <= 20.0f; db += 0.5f)
    {
        // The float loop steps in halves, so whole values are detected with a small tolerance
        // rather than exact equality.
        const bool isWhole = std::abs (db - std::round (db)) < 0.01f;
        // Above 10 dB the marks crowd together, so only whole-dB ticks are drawn there.
        if (db > 10.0f && ! isWhole)
            continue;
        const float length = isWhole ? 12.0f : 7.0f;
        const float degrees = scaleDegrees (fromLeftForDb (db));
        g.setColour (palette::ink);
        g.drawLine ({ polar (c, r, degrees), polar (c, r + length, degrees) }, isWhole ? 2.0f : 1.2f);
    }

    const auto numbers = labelFont (capitals::legend, 0.0f);
    g.setFont (numbers);
    // 15 has a tick but no number: at a legible size it would run into 20.
    for (int db : { 0, 1, 2, 3, 4, 6, 8, 10, 20 })
    {
        const float degrees = scaleDegrees (fromLeftForDb (static_cast<float> (db)));
        const auto at = polar (c, r + 30.0f, degrees);
        // Numbers from 10 dB up are drawn red to match the red band.
        g.setColour (db >= 10 ? palette::needleRed : palette::ink);
        // Each number is centred in a 60 × 40 box placed 30 px outside the scale arc, along the
        // same angle as its tick.
        g.drawText (juce::String (db), juce::Rectangle<float> (60.0f, 40.0f).withCentre (at), juce::Justification::centred, false);
    }

    // The panel names the meter below its window; the face carries only its unit.
    g.setColour (palette::ink.withAlpha (0.85f));
    g.setFont (labelFont (capitals::legend, 0.05f));
    g.drawText ("dB", juce::Rectangle<float> (80.0f, 40.0f).withCentre ({ c.x, c.y - r * 0.42f }),
                juce::Justification::centred, false);
}

void drawNeedle (juce::Graphics& g, const FaceGeometry& face, float fromLeft)
{
    const float degrees = scaleDegrees (fromLeft);
    // The needle runs from 20 px out from the pivot to 14 px past the scale arc. It is black up to
    // 20 px inside the arc and red from there to the tip.
    const auto tip = polar (face.pivot, face.scaleRadius + 14.0f, degrees);
    const auto base = polar (face.pivot, 20.0f, degrees);

    g.setColour (juce::Colours::black.withAlpha (0.22f));
    // The shadow is drawn first, offset 4 px right and 5 px down, so the needle lies over it.
    g.drawLine ({ base.translated (4.0f, 5.0f), tip.translated (4.0f, 5.0f) }, 2.4f);
    g.setColour (palette::ink);
    g.drawLine ({ base, polar (face.pivot, face.scaleRadius - 20.0f, degrees) }, 2.4f);
    g.setColour (palette::needleRed);
    g.drawLine ({ polar (face.pivot, face.scaleRadius - 20.0f, degrees), tip }, 1.8f);
}

// The pivot's cover and the glass's reflection lie over the needle.
void drawGlass (juce::Graphics& g, const FaceGeometry& face)
{
    // The saved state restores the clip when the function returns, so the clip to the window does
    // not carry over into later drawing on the same context.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path window;
    window.addRoundedRectangle (face.window, 8.0f);
    g.reduceClipRegion (window);

    // The 92 px hub is centred 28 px below the pivot and is clipped to the window, so it covers
    // the needle's base.
    const auto hub = juce::Rectangle<float> (92.0f, 92.0f).withCentre (face.pivot.translated (0.0f, 28.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3b3f), hub.getCentreX(), hub.getY(),
                                             juce::Colour (0xff0e0e10), hub.getCentreX(), hub.getBottom(), false));
    g.fillEllipse (hub);

    // A light gradient fades out by the middle of the window, and a dark gradient covers the top
    // 26 px; together they form the glass reflection and the bezel's shade.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), 0.0f, face.window.getY(),
                                             juce::Colours::transparentWhite, 0.0f, face.window.getCentreY(), false));
    g.fillRect (face.window);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.28f), face.window.getCentreX(), face.window.getY(),
                                             juce::Colours::transparentBlack, face.window.getCentreX(), face.window.getY() + 26.0f, false));
    g.fillRect (face.window);
}
} // namespace

void paintMeterFace (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    const FaceGeometry face (bounds);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b3c40), bounds.getX(), bounds.getY(),
                                             juce::Colour (0xff0f0f11), bounds.getX(), bounds.getBottom(), false));
    g.fillRoundedRectangle (bounds, 16.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 16.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.9f));
    // A near-black rounded rectangle 3 px larger than the window forms the window's recess.
    g.fillRoundedRectangle (face.window.expanded (3.0f), 10.0f);

    // Gradients run vertically only: rows stay uniform and the strip compresses well.
    g.setGradientFill (juce::ColourGradient (palette::meterFace, 0.0f, face.window.getY() + 30.0f,
                                             palette::meterFaceEdge, 0.0f, face.window.getBottom(), false));
    // The face fill is drawn before the scale, so the scale and labels sit on top of it.
    g.fillRoundedRectangle (face.window, 8.0f);
    drawScale (g, face);
}

juce::Image paintGainReductionStrip()
{
    const auto& spec = pictures::gainReductionStrip;
    // The bounds and geometry are built once, outside the lambda, and every frame shares them.
    const juce::Rectangle<float> bounds (0.0f, 0.0f, static_cast<float> (spec.width), static_cast<float> (spec.frameHeight()));
    const FaceGeometry face (bounds);
    return renderStrip (spec.width, spec.frameHeight(), spec.frames, [&] (juce::Graphics& g, int frame)
    {
        // Frame 59 (the value 1: no reduction) rests at the left end.
        paintMeterFace (g, bounds);
        // The needle fraction is 1 − frame / (frames − 1), so frame 0 sits at the right end (1)
        // and the last frame sits at the left end (0).
        drawNeedle (g, face, 1.0f - static_cast<float> (frame) / static_cast<float> (spec.frames - 1));
        drawGlass (g, face);
    });
}

juce::Image paintLevelBarStrip()
{
    const auto& spec = pictures::meterStrip;
    return renderStrip (spec.width, spec.frameHeight(), spec.frames, [] (juce::Graphics& g, int frame)
    {
        constexpr int segments = 32;
        constexpr float pitch = 3.5f;
        constexpr float barTop = 10.0f;
        constexpr float barHeight = 9.0f;

        g.setColour (juce::Colour (0xff0b0b0c));
        // A dark trough 126 px wide runs 1 px beyond the bar above and below.
        g.fillRect (1.0f, barTop - 1.0f, 126.0f, barHeight + 2.0f);

        // The frame index is the number of lit segments, capped at 32. Frames above 32 light every
        // segment.
        const int lit = std::min (frame, segments);
        for (int s = 0; s < segments; ++s)
        {
            // Segments 28 to 31 take the hottest colour, 22 to 27 a brighter deep amber, and the
            // rest plain amber.
            const auto colour = s >= 28 ? juce::Colour (0xffff5a2a) : (s >= 22 ? palette::amberDeep.brighter (0.3f) : palette::amber);
            // Unlit segments keep their own hue, dimmed to 22% brightness and 70% saturation.
            g.setColour (s < lit ? colour : colour.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.7f));
            // Segments sit 3.5 px apart and are 2.5 px wide, which leaves a 1 px gap between them.
            g.fillRect (3.0f + pitch * static_cast<float> (s), barTop, pitch - 1.0f, barHeight);
        }

        // The end segment turns white in the last four frames.
        const bool clipped = frame >= 34;
        g.setColour (clipped ? juce::Colours::white : juce::Colour (0xff3a3a3c));
        // The end segment starts at 3 + 3.5 × 32 + 1.5 = 116.5 px and is 9 px wide, so it ends at
        // 125.5, inside the 127 px trough.
        g.fillRect (3.0f + pitch * static_cast<float> (segments) + 1.5f, barTop, 9.0f, barHeight);
    });
}

} // namespace vellumor::artwork
