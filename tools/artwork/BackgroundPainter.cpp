/*
 * Paints the panel background at the picture table's size. Two gradient panels are filled first,
 * then their rows are brushed by altering pixels directly with a seeded generator. Only after that
 * are edges, screws, the top bar's windows and logo, and the lower panel's labels and knob scales
 * drawn, so the brushing never streaks text or ticks. Every coordinate is a design pixel and lines
 * up with the control bounds used elsewhere, e.g. a trim ring at 1866, 51, 75 by 75 centres on
 * 1903.5, 88.5.
 */
#include "ArtworkPainters.h"
#include "ArtworkStyle.h"
#include "../../source/editor/PictureTable.h"

#include <cmath>

namespace vellumor::artwork
{
namespace
{
// The boundary between the top bar and the lower panel, shared by the gradients, the brushing and
// the edge lines.
constexpr float topBarHeight = 172.0f;

// Brushed metal: every row shifted by a small random amount. Rows are uniform
// along x, which keeps the picture small once compressed.
void brushRows (juce::Image& image, int top, int bottom, std::uint32_t seed, float strength)
{
    // A fixed seed per region gives the same streaks on every run, which check mode needs.
    Grain grain (seed);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = top; y < bottom; ++y)
    {
        // Brightness offset for the whole row, in [-strength/2, strength/2); strength 0.05 gives
        // at most about 2.5 percent either way.
        const float shade = (grain.next() - 0.5f) * strength;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y, colour.withMultipliedBrightness (1.0f + shade));
        }
    }
}

void drawGroove (juce::Graphics& g, float x, float top, float bottom)
{
    // A 2-pixel dark cut followed by a 1-pixel highlight to its right.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRect (x, top, 2.0f, bottom - top);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRect (x + 2.0f, top, 1.0f, bottom - top);
}

void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    // A faint light rim offset downward, a near-black well, then a shadow fading out over the top
    // 14 pixels.
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.5f).expanded (1.0f), corner);
    g.setColour (juce::Colour (0xff0a0a0b));
    g.fillRoundedRectangle (area, corner);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), 0.0f, area.getY(),
                                             juce::Colours::transparentBlack, 0.0f, area.getY() + 14.0f, false));
    g.fillRoundedRectangle (area, corner);
}

void drawPanels (juce::Graphics& g, float width, float height)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1f2023), 0.0f, 0.0f,
                                             juce::Colour (0xff131416), 0.0f, topBarHeight, false));
    g.fillRect (0.0f, 0.0f, width, topBarHeight);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff393a3f), 0.0f, topBarHeight,
                                             juce::Colour (0xff26272a), 0.0f, height, false));
    g.fillRect (0.0f, topBarHeight, width, height - topBarHeight);
}

void drawPanelEdges (juce::Graphics& g, float width, float height)
{
    g.setColour (juce::Colours::black);
    // Marks the bar's lower edge: a 2-pixel black line with a 1-pixel highlight under it.
    g.fillRect (0.0f, topBarHeight, width, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.fillRect (0.0f, topBarHeight + 2.0f, width, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRect (0.0f, 0.0f, width, height, 2.0f);

    // Four screws 24 pixels in from the sides. The slot angle grows with x, so the left pair sits
    // near 30.24 degrees and the right pair is turned further.
    for (auto at : { juce::Point<float> (24.0f, 202.0f), { width - 24.0f, 202.0f },
                     { 24.0f, height - 26.0f }, { width - 24.0f, height - 26.0f } })
        drawScrew (g, at, 10.0f, 30.0f + at.x * 0.01f);
}

void drawTopBar (juce::Graphics& g)
{
    // The two windows, the output meters' and the preset field, share one
    // height and carry their names above them.
    constexpr float windowTop = 50.0f, windowHeight = 80.0f;
    // A row with no x or width; each use fills both in with withX and withWidth.
    const juce::Rectangle<float> nameRow { 0.0f, 8.0f, 0.0f, 36.0f };

    // The output meters' window: left dark, the bars light it.
    drawRecess (g, { 38.0f, windowTop, 286.0f, windowHeight }, 8.0f);
    drawEngraved (g, "OUTPUT", nameRow.withX (38.0f).withWidth (286.0f), juce::Justification::centredLeft,
                  labelFont (capitals::legend, 0.2f), palette::engravingDim);

    // The logo between the two windows, its tagline as wide as its name.
    const juce::Rectangle<float> logo { 424.0f, 40.0f, 372.0f, 92.0f };
    // The name takes the logo box's top 56 pixels, and the tagline takes the rest.
    drawEngraved (g, "VELLUMOR", logo.withHeight (56.0f), juce::Justification::centredLeft,
                  labelFont (capitals::logo, 0.33f), palette::engraving);
    drawEngraved (g, "NEURAL BUS COMPRESSOR", logo.withTrimmedTop (56.0f), juce::Justification::centredLeft,
                  labelFont (capitals::legend, 0.04f), palette::amber.withAlpha (0.85f));

    // The field behind the preset box and the previous and next buttons.
    drawRecess (g, { 897.0f, windowTop, 700.0f, windowHeight }, 16.0f);
    drawEngraved (g, "PRESETS", nameRow.withX (897.0f).withWidth (300.0f), juce::Justification::centredLeft,
                  labelFont (capitals::legend, 0.2f), palette::engravingDim);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // A thin divider inside the preset field, just left of the previous button's bounds at 1436.
    g.fillRect (1428.0f, windowTop + 10.0f, 1.0f, windowHeight - 20.0f);

    // The small rings are drawn by their strips; their letters show through.
    const juce::Point<float> ringCentres[] { { 1903.5f, 88.5f }, { 2016.5f, 88.5f }, { 2210.5f, 88.5f }, { 2318.5f, 88.5f } };
    const char* letters[] { "I", "O", "H", "L" };
    for (int i = 0; i < 4; ++i)
    {
        // The recess is 84 pixels, wider than the 75-pixel ring, so a dark edge surrounds it.
        const auto disc = juce::Rectangle<float> (84.0f, 84.0f).withCentre (ringCentres[i]);
        drawRecess (g, disc, 42.0f);
        drawEngravedAt (g, letters[i], ringCentres[i], labelFont (capitals::legend, 0.0f), palette::engraving);
    }
    drawGroove (g, 2106.0f, 34.0f, 142.0f);
}

// A label stands off its tick's outer end in the tick's direction, turned by
// `lean` degrees where the next label would otherwise crowd it.
struct ScaleMark
{
    float degrees;
    juce::String text;
    float lean = 0.0f;
};

// The centre of a box of the given size that stands off a point in a
// direction with its near side touching the point, so long labels keep
// as clear of their ticks as short ones.
juce::Point<float> standOff (juce::Point<float> from, float degrees, float width, float height)
{
    const float radians = juce::degreesToRadians (degrees);
    // Half the box's extent along the direction: at 90 degrees the reach is width/2, at 0 degrees
    // height/2, so the near side meets the point.
    const float reach = 0.5f * (width * std::abs (std::sin (radians)) + height * std::abs (std::cos (radians)));
    return polar (from, reach, degrees);
}

// Tick marks around a knob and their labels, then the knob's title below it.
void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float tickRadius, int ticks,
                    float firstDegrees, float lastDegrees, std::initializer_list<ScaleMark> labels,
                    const juce::String& title)
{
    constexpr float majorLength = 14.0f;
    for (int i = 0; i < ticks; ++i)
    {
        // Ticks are evenly spaced; 11 ticks over -135..135 land 27 degrees apart.
        const float degrees = firstDegrees + (lastDegrees - firstDegrees) * static_cast<float> (i) / static_cast<float> (ticks - 1);
        // Scales of 11 ticks or fewer are all major. Larger ones mark the ends and every fifth
        // tick, so 21 ticks give majors at 0, 5, 10, 15 and 20.
        const bool major = i == 0 || i == ticks - 1 || ticks <= 11 || i % 5 == 0;
        const float length = major ? majorLength : 8.0f;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // A shadow pass 1.5 pixels lower, drawn before the light tick.
        g.drawLine ({ polar (centre, tickRadius, degrees).translated (0.0f, 1.5f),
                      polar (centre, tickRadius + length, degrees).translated (0.0f, 1.5f) }, 3.0f);
        g.setColour (palette::engraving.withAlpha (major ? 0.9f : 0.55f));
        g.drawLine ({ polar (centre, tickRadius, degrees), polar (centre, tickRadius + length, degrees) }, 3.0f);
    }

    const auto font = labelFont (capitals::legend, 0.02f);
    for (const auto& mark : labels)
    {
        // Labels anchor 6 pixels past the end of a major tick. The lean turns only the stand-off
        // direction: a 0 degree mark with lean -70 moves left, clear of the 27 degree label.
        const auto at = standOff (polar (centre, tickRadius + majorLength + 6.0f, mark.degrees), mark.degrees + mark.lean,
                                  font.getStringWidthFloat (mark.text), capitals::legend);
        drawEngravedAt (g, mark.text, at, font, palette::engravingDim);
    }

    // Every knob title sits at y 700, whatever the knob's centre height.
    drawEngravedAt (g, title, { centre.x, 700.0f }, labelFont (capitals::title, 0.2f), palette::engraving);
}

void drawKnobLegends (juce::Graphics& g)
{
    // Unicode micro sign and minus sign, as single characters.
    const juce::String micro = juce::String::charToString (static_cast<juce::juce_wchar> (0xb5));
    const juce::String minus = juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));

    // Eleven ticks 27 degrees apart, each with a number from 0 to 10.
    drawKnobScale (g, { 1017.5f, 510.5f }, 100.0f, 11, -135.0f, 135.0f,
                   { { -135.0f, "0" }, { -108.0f, "1" }, { -81.0f, "2" }, { -54.0f, "3" }, { -27.0f, "4" }, { 0.0f, "5" },
                     { 27.0f, "6" }, { 54.0f, "7" }, { 81.0f, "8" }, { 108.0f, "9" }, { 135.0f, "10" } },
                   "COMPRESS");
    drawKnobScale (g, { 1340.5f, 514.0f }, 104.0f, 21, -135.0f, 135.0f,
                   { { -135.0f, minus + "10" }, { 0.0f, "0" }, { 135.0f, "10" } }, "MAKEUP GAIN");
    // Six positions from 0 to 135 in 27 degree steps, the same angles as the sixPositions frames.
    drawKnobScale (g, { 1652.0f, 518.0f }, 96.0f, 6, 0.0f, 135.0f,
                   { { 0.0f, "50" + micro + "s", -70.0f }, { 27.0f, "500" + micro + "s" }, { 54.0f, "10ms" },
                     { 81.0f, "50ms" }, { 108.0f, "75ms" }, { 135.0f, "100ms" } },
                   "ATTACK");
    drawKnobScale (g, { 1967.5f, 517.0f }, 92.0f, 6, 0.0f, 135.0f,
                   { { 0.0f, "50ms", -70.0f }, { 27.0f, "100ms" }, { 54.0f, "200ms" }, { 81.0f, "300ms" },
                     { 108.0f, "400ms" }, { 135.0f, "AUTO" } },
                   "RELEASE");
    drawKnobScale (g, { 2355.5f, 510.5f }, 96.0f, 11, -135.0f, 135.0f,
                   { { -135.0f, "DRY" }, { 135.0f, "WET" } }, "MIX");
}

void drawLowerPanel (juce::Graphics& g)
{
    const auto legend = labelFont (capitals::legend, 0.2f);
    const auto title = labelFont (capitals::title, 0.2f);

    drawEngravedAt (g, "ON", { 283.0f, 456.0f }, legend, palette::engraving);
    drawEngravedAt (g, "OFF", { 283.0f, 641.0f }, legend, palette::engraving);
    drawEngravedAt (g, "POWER", { 283.0f, 700.0f }, title, palette::engraving);

    // Drawn into the background at the same rectangle as the gain-reduction strip's placement, so
    // the needle strip lies over this face.
    paintMeterFace (g, { 417.0f, 322.0f, 406.0f, 295.0f });
    drawEngravedAt (g, "GAIN REDUCTION", { 620.0f, 700.0f }, title, palette::engraving);

    // Level with the toggles' centres.
    drawEngraved (g, "AG", { 1250.0f, 256.0f, 200.0f, 52.0f }, juce::Justification::centredLeft, title, palette::engraving);
    drawEngraved (g, "ULTRA", { 1656.0f, 256.0f, 200.0f, 52.0f }, juce::Justification::centredLeft, title, palette::engraving);

    drawKnobLegends (g);

    // Three vertical grooves separating sections of the lower panel.
    drawGroove (g, 372.0f, 230.0f, 800.0f);
    drawGroove (g, 866.0f, 230.0f, 800.0f);
    drawGroove (g, 2197.0f, 230.0f, 800.0f);
}
} // namespace

juce::Image paintBackground()
{
    const auto& spec = pictures::background;
    // Left uncleared because drawPanels covers every pixel, the bar down to topBarHeight and the
    // panel below it.
    juce::Image image (juce::Image::RGB, spec.width, spec.height, false);
    const auto width = static_cast<float> (spec.width);
    const auto height = static_cast<float> (spec.height);
    {
        juce::Graphics g (image);
        drawPanels (g, width, height);
    }
    // The top bar is brushed a little more strongly than the lower panel, each with its own seed.
    brushRows (image, 0, static_cast<int> (topBarHeight), 0x5eed0001u, 0.05f);
    brushRows (image, static_cast<int> (topBarHeight), spec.height, 0x5eed0002u, 0.035f);

    juce::Graphics g (image);
    drawPanelEdges (g, width, height);
    drawTopBar (g);
    drawLowerPanel (g);
    return image;
}

} // namespace vellumor::artwork
