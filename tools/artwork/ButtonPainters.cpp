/*
 * Paints the button artwork: a jewel-lamp push button, a bat-handle toggle switch and small vector
 * icons (save, remove, previous, next). Each public painter reads its size and frame count from an
 * entry in the picture table and passes renderStrip a lambda that receives a frame index. Frame 1
 * draws the on or highlighted state and any other index draws the off state. The private draw
 * helpers paint straight onto the given Graphics, and their part sizes are fixed in pixels, so the
 * table's frames must be large enough to hold them.
 */
#include "ArtworkPainters.h"
#include "ArtworkStyle.h"
#include "../../source/editor/PictureTable.h"

namespace vellumor::artwork
{
namespace
{
// A square cap with a round jewel lamp, dark when off (frame 0), lit when on.
void drawLampButton (juce::Graphics& g, juce::Rectangle<float> frame, juce::Colour lamp, bool on)
{
    // The cap sits 9 px inside the frame on every side, which leaves room for the drop shadow
    // drawn next.
    const auto cap = frame.reduced (9.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // Moved down 4 px and grown by 3 px, the shadow shows mostly below the cap and thinly at its
    // sides.
    g.fillRoundedRectangle (cap.translated (0.0f, 4.0f).expanded (3.0f), 12.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff45464b), cap.getX(), cap.getY(),
                                             juce::Colour (0xff17181a), cap.getX(), cap.getBottom(), false));
    g.fillRoundedRectangle (cap, 10.0f);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.drawRoundedRectangle (cap.reduced (1.0f), 9.0f, 1.0f);

    const auto c = cap.getCentre();
    // The jewel is always 44 px across, centred on the cap, whatever the frame size.
    const auto jewel = juce::Rectangle<float> (44.0f, 44.0f).withCentre (c);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillEllipse (jewel.expanded (4.0f));
    if (on)
    {
        // The radial glow fades to transparent at radius 40, which is exactly the edge of the 80
        // px ellipse filled below (44 + 2 × 18), so it has no hard rim.
        g.setGradientFill (juce::ColourGradient (lamp.withAlpha (0.55f), c.x, c.y, lamp.withAlpha (0.0f), c.x, c.y + 40.0f, true));
        g.fillEllipse (jewel.expanded (18.0f));
    }
    // When off, the glass is the lamp colour at a quarter of its brightness and 80% of its
    // saturation, so it still reads as the same lamp, unlit.
    const auto glass = on ? lamp : lamp.withMultipliedBrightness (0.25f).withMultipliedSaturation (0.8f);
    // The gradient's bright point sits up and left of centre to suggest light from the upper left.
    // When on, that point is a near-white core and the edge darkens less (0.2 against 0.5).
    g.setGradientFill (juce::ColourGradient (on ? juce::Colour (0xfffff6dd) : glass.brighter (0.4f), c.x - 6.0f, c.y - 8.0f,
                                             glass.darker (on ? 0.2f : 0.5f), c.x + 16.0f, c.y + 20.0f, true));
    g.fillEllipse (jewel);
    g.setColour (juce::Colours::white.withAlpha (on ? 0.6f : 0.25f));
    // A small specular highlight at the same upper-left offset, stronger when lit.
    g.fillEllipse (juce::Rectangle<float> (12.0f, 7.0f).withCentre (c.translated (-7.0f, -11.0f)));
}

// A bat-handle toggle switch: the lever points up when on, down when off.
void drawToggleSwitch (juce::Graphics& g, juce::Rectangle<float> frame, bool on)
{
    const auto c = frame.getCentre();
    // Only the plate's shadow is drawn; the hex nut painted next covers the plate itself.
    const auto plate = juce::Rectangle<float> (64.0f, 64.0f).withCentre (c);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (plate.translated (0.0f, 3.0f).expanded (2.0f));

    juce::Path nut;
    // A six-sided nut of radius 30, turned by a twelfth of a turn.
    nut.addPolygon (c, 6, 30.0f, juce::MathConstants<float>::pi / 6.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe2e3e6), c.x - 20.0f, c.y - 26.0f,
                                             juce::Colour (0xff5e6166), c.x + 20.0f, c.y + 26.0f, false));
    g.fillPath (nut);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (nut, juce::PathStrokeType (1.0f));
    const auto bushing = juce::Rectangle<float> (30.0f, 30.0f).withCentre (c);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9fa2a7), c.x, bushing.getY(),
                                             juce::Colour (0xff2b2c2f), c.x, bushing.getBottom(), false));
    g.fillEllipse (bushing);

    // The lever, drawn as a tapered chrome bat seen from the front.
    const float direction = on ? -1.0f : 1.0f;
    // Screen y grows downwards, so direction −1 puts the tip 52 px above the centre when on and 52
    // px below it when off.
    const auto tip = c.translated (0.0f, direction * 52.0f);
    juce::Path lever;
    // The lever is a trapezoid 12 px wide at the bushing and 20 px wide at the tip.
    lever.startNewSubPath (c.x - 6.0f, c.y);
    lever.lineTo (tip.x - 10.0f, tip.y);
    lever.lineTo (tip.x + 10.0f, tip.y);
    lever.lineTo (c.x + 6.0f, c.y);
    lever.closeSubPath();
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    // The same path, drawn 3 px right and 4 px down in translucent black, gives the lever's shadow
    // before the chrome is filled over it.
    g.fillPath (lever, juce::AffineTransform::translation (3.0f, 4.0f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6f7277), c.x - 10.0f, c.y,
                                             juce::Colour (0xfff4f5f7), c.x + 2.0f, c.y, false));
    g.fillPath (lever);
    // A 24 px ball caps the lever at its tip.
    const auto knob = juce::Rectangle<float> (24.0f, 24.0f).withCentre (tip);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff7f8fa), tip.x - 5.0f, tip.y - 7.0f,
                                             juce::Colour (0xff75787d), tip.x + 10.0f, tip.y + 12.0f, true));
    g.fillEllipse (knob);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (knob, 1.0f);
}

// Builds each icon in a fixed local coordinate space. It is returned as one path so the caller can
// fill or stroke the whole icon at once.
juce::Path iconPath (Icon icon)
{
    juce::Path p;
    switch (icon)
    {
        case Icon::save:
        {
            juce::Path body;
            body.startNewSubPath (14.0f, 12.0f);
            body.lineTo (40.0f, 12.0f);
            body.lineTo (48.0f, 20.0f);
            body.lineTo (48.0f, 48.0f);
            body.lineTo (12.0f, 48.0f);
            body.lineTo (12.0f, 14.0f);
            body.closeSubPath();
            p.addPath (body.createPathWithRoundedCorners (3.0f));
            juce::Path holes;
            holes.addRoundedRectangle (19.0f, 12.0f, 20.0f, 12.0f, 1.5f);
            holes.addRoundedRectangle (17.0f, 31.0f, 26.0f, 17.0f, 2.0f);
            p.addPath (holes);
            // Even-odd filling applies to the whole path when it is drawn, so calling it after the
            // subpaths are added still makes the two rounded rectangles cut the label and shutter
            // out of the body.
            p.setUsingNonZeroWinding (false);
            // This rectangle lies inside both the body and the shutter hole, so under even-odd it
            // is covered three times and is filled again, leaving a slot inside the shutter.
            p.addRectangle (33.0f, 14.0f, 4.0f, 8.0f);
            break;
        }
        case Icon::remove:
            p.addRoundedRectangle (14.0f, 15.0f, 32.0f, 5.0f, 1.5f);
            p.addRoundedRectangle (25.0f, 10.0f, 10.0f, 5.0f, 1.5f);
            {
                juce::Path can;
                can.startNewSubPath (17.0f, 23.0f);
                can.lineTo (43.0f, 23.0f);
                can.lineTo (40.5f, 50.0f);
                can.lineTo (19.5f, 50.0f);
                can.closeSubPath();
                p.addPath (can.createPathWithRoundedCorners (2.5f));
                // Under even-odd filling, the three strips added next are cut out of the can as
                // slots.
                p.setUsingNonZeroWinding (false);
                for (float x : { 24.0f, 29.0f, 34.0f })
                    p.addRoundedRectangle (x, 28.0f, 2.5f, 17.0f, 1.0f);
            }
            break;
        case Icon::previous:
        case Icon::next:
        {
            juce::Path chevron;
            chevron.startNewSubPath (35.0f, 14.0f);
            chevron.lineTo (21.0f, 30.0f);
            chevron.lineTo (35.0f, 46.0f);
            juce::PathStrokeType (7.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded)
                .createStrokedPath (p, chevron);
            // The scale of −1 about x = 30 maps x to 60 − x, so the tip at 21 moves to 39 and the
            // chevron points the other way.
            if (icon == Icon::next)
                p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, 30.0f, 30.0f));
            break;
        }
    }
    return p;
}
} // namespace

juce::Image paintLampToggle (juce::Colour lampColour)
{
    const auto& spec = pictures::autoGainToggle;
    const auto frame = juce::Rectangle<int> (spec.width, spec.frameHeight()).toFloat();
    return renderStrip (spec.width, spec.frameHeight(), spec.frames, [&] (juce::Graphics& g, int index)
    {
        // Only frame 1 lights the lamp; frame 0 is drawn dark.
        drawLampButton (g, frame, lampColour, index == 1);
    });
}

juce::Image paintPowerSwitch()
{
    const auto& spec = pictures::powerSwitch;
    const auto frame = juce::Rectangle<int> (spec.width, spec.frameHeight()).toFloat();
    return renderStrip (spec.width, spec.frameHeight(), spec.frames, [&] (juce::Graphics& g, int index)
    {
        // Frame 1 draws the lever up (on) and frame 0 draws it down.
        drawToggleSwitch (g, frame, index == 1);
    });
}

juce::Image paintIcon (Icon icon)
{
    // Every icon takes its width, frame height and frame count from the save icon's entry.
    const auto& spec = pictures::saveIcon;
    // The path is built once, outside the lambda, and then shared by every frame.
    const auto path = iconPath (icon);
    return renderStrip (spec.width, spec.frameHeight(), spec.frames, [&] (juce::Graphics& g, int index)
    {
        const bool bright = index == 1;
        if (bright)
        {
            // The highlighted frame first strokes a translucent amber halo 3 px wide around the
            // shape. The shadow and the fill then cover its inner half.
            g.setColour (palette::amber.withAlpha (0.35f));
            g.strokePath (path, juce::PathStrokeType (3.0f));
        }
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // The shadow is the same path drawn 1.5 px lower, so the filled icon reads as engraved.
        g.fillPath (path, juce::AffineTransform::translation (0.0f, 1.5f));
        g.setColour (bright ? juce::Colour (0xfffff1d6) : palette::engravingDim.withAlpha (0.75f));
        g.fillPath (path);
    });
}

} // namespace vellumor::artwork
