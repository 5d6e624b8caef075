#include "ArtworkPainters.h"
#include "ArtworkStyle.h"
#include "../../source/editor/PictureTable.h"

namespace vellumor::artwork
{
namespace
{
constexpr float topBarHeight = 172.0f;

// Brushed metal: every row shifted by a small random amount. Rows are uniform
// along x, which keeps the picture small once compressed.
void brushRows (juce::Image& image, int top, int bottom, std::uint32_t seed, float strength)
{
    Grain grain (seed);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = top; y < bottom; ++y)
    {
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
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRect (x, top, 2.0f, bottom - top);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRect (x + 2.0f, top, 1.0f, bottom - top);
}

void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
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
    g.fillRect (0.0f, topBarHeight, width, 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.fillRect (0.0f, topBarHeight + 2.0f, width, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRect (0.0f, 0.0f, width, height, 2.0f);

    for (auto at : { juce::Point<float> (24.0f, 202.0f), { width - 24.0f, 202.0f },
                     { 24.0f, height - 26.0f }, { width - 24.0f, height - 26.0f } })
        drawScrew (g, at, 10.0f, 30.0f + at.x * 0.01f);
}

void drawTopBar (juce::Graphics& g)
{
    // The output meters' window: left dark, the bars light it.
    drawRecess (g, { 38.0f, 50.0f, 286.0f, 84.0f }, 8.0f);
    drawEngraved (g, "OUTPUT", { 38.0f, 20.0f, 286.0f, 24.0f }, juce::Justification::centredLeft,
                  labelFont (15.0f, 0.3f), palette::engravingDim);

    drawEngraved (g, "VELLUMOR", { 380.0f, 50.0f, 340.0f, 56.0f }, juce::Justification::centredLeft,
                  labelFont (50.0f, 0.22f), palette::engraving);
    drawEngraved (g, "NEURAL BUS COMPRESSOR", { 383.0f, 104.0f, 340.0f, 20.0f }, juce::Justification::centredLeft,
                  labelFont (13.0f, 0.34f), palette::amber.withAlpha (0.8f));

    drawEngraved (g, "PRESETS", { 740.0f, 74.0f, 142.0f, 28.0f }, juce::Justification::centredRight,
                  labelFont (19.0f, 0.3f), palette::engravingDim);

    // The field behind the preset box and the previous and next buttons.
    drawRecess (g, { 897.0f, 32.0f, 700.0f, 112.0f }, 16.0f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (1428.0f, 48.0f, 1.0f, 80.0f);

    // The small rings are drawn by their strips; their letters show through.
    const juce::Point<float> ringCentres[] { { 1903.5f, 88.5f }, { 2016.5f, 88.5f }, { 2210.5f, 88.5f }, { 2318.5f, 88.5f } };
    const char* letters[] { "I", "O", "H", "L" };
    for (int i = 0; i < 4; ++i)
    {
        const auto disc = juce::Rectangle<float> (84.0f, 84.0f).withCentre (ringCentres[i]);
        drawRecess (g, disc, 42.0f);
        drawEngravedAt (g, letters[i], ringCentres[i].translated (0.0f, 1.0f), labelFont (26.0f, 0.0f), palette::engraving);
    }
    drawGroove (g, 2106.0f, 34.0f, 142.0f);
}

struct ScaleMark
{
    float degrees;
    juce::String text;
};

// Tick marks around a knob and their labels, then the knob's title below it.
void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float tickRadius, int ticks,
                    float firstDegrees, float lastDegrees, std::initializer_list<ScaleMark> labels,
                    float labelRadius, const juce::String& title)
{
    for (int i = 0; i < ticks; ++i)
    {
        const float degrees = firstDegrees + (lastDegrees - firstDegrees) * static_cast<float> (i) / static_cast<float> (ticks - 1);
        const bool major = i == 0 || i == ticks - 1 || ticks <= 11 || i % 5 == 0;
        const float length = major ? 14.0f : 8.0f;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawLine ({ polar (centre, tickRadius, degrees).translated (0.0f, 1.5f),
                      polar (centre, tickRadius + length, degrees).translated (0.0f, 1.5f) }, 3.0f);
        g.setColour (palette::engraving.withAlpha (major ? 0.9f : 0.55f));
        g.drawLine ({ polar (centre, tickRadius, degrees), polar (centre, tickRadius + length, degrees) }, 3.0f);
    }

    for (const auto& mark : labels)
        drawEngravedAt (g, mark.text, polar (centre, labelRadius, mark.degrees), labelFont (20.0f, 0.04f), palette::engravingDim);

    drawEngravedAt (g, title, { centre.x, 700.0f }, labelFont (30.0f, 0.24f), palette::engraving);
}

void drawKnobLegends (juce::Graphics& g)
{
    const juce::String micro = juce::String::charToString (static_cast<juce::juce_wchar> (0xb5));
    const juce::String minus = juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));

    drawKnobScale (g, { 1017.5f, 510.5f }, 100.0f, 11, -135.0f, 135.0f,
                   { { -135.0f, "0" }, { -108.0f, "1" }, { -81.0f, "2" }, { -54.0f, "3" }, { -27.0f, "4" }, { 0.0f, "5" },
                     { 27.0f, "6" }, { 54.0f, "7" }, { 81.0f, "8" }, { 108.0f, "9" }, { 135.0f, "10" } },
                   134.0f, "COMPRESS");
    drawKnobScale (g, { 1340.5f, 514.0f }, 104.0f, 21, -135.0f, 135.0f,
                   { { -135.0f, minus + "10" }, { 0.0f, "0" }, { 135.0f, "10" } }, 138.0f, "MAKEUP GAIN");
    drawKnobScale (g, { 1652.0f, 518.0f }, 96.0f, 6, 0.0f, 135.0f,
                   { { 0.0f, "50" + micro + "s" }, { 27.0f, "500" + micro + "s" }, { 54.0f, "10ms" },
                     { 81.0f, "50ms" }, { 108.0f, "75ms" }, { 135.0f, "100ms" } },
                   138.0f, "ATTACK");
    drawKnobScale (g, { 1967.5f, 517.0f }, 92.0f, 6, 0.0f, 135.0f,
                   { { 0.0f, "50ms" }, { 27.0f, "100ms" }, { 54.0f, "200ms" }, { 81.0f, "300ms" },
                     { 108.0f, "400ms" }, { 135.0f, "AUTO" } },
                   134.0f, "RELEASE");
    drawKnobScale (g, { 2355.5f, 510.5f }, 96.0f, 11, -135.0f, 135.0f,
                   { { -135.0f, "DRY" }, { 135.0f, "WET" } }, 132.0f, "MIX");
}

void drawLowerPanel (juce::Graphics& g)
{
    drawEngravedAt (g, "ON", { 283.0f, 452.0f }, labelFont (22.0f, 0.2f), palette::engraving);
    drawEngravedAt (g, "OFF", { 283.0f, 646.0f }, labelFont (22.0f, 0.2f), palette::engraving);
    drawEngravedAt (g, "POWER", { 283.0f, 700.0f }, labelFont (30.0f, 0.24f), palette::engraving);

    paintMeterFace (g, { 417.0f, 322.0f, 406.0f, 295.0f });
    drawEngravedAt (g, "GAIN REDUCTION", { 620.0f, 700.0f }, labelFont (30.0f, 0.24f), palette::engraving);

    drawEngraved (g, "AG", { 1250.0f, 262.0f, 120.0f, 40.0f }, juce::Justification::centredLeft,
                  labelFont (30.0f, 0.24f), palette::engraving);
    drawEngraved (g, "ULTRA", { 1656.0f, 262.0f, 160.0f, 40.0f }, juce::Justification::centredLeft,
                  labelFont (30.0f, 0.24f), palette::engraving);

    drawKnobLegends (g);

    drawGroove (g, 372.0f, 230.0f, 800.0f);
    drawGroove (g, 866.0f, 230.0f, 800.0f);
    drawGroove (g, 2158.0f, 230.0f, 800.0f);
}
} // namespace

juce::Image paintBackground()
{
    const auto& spec = pictures::background;
    juce::Image image (juce::Image::RGB, spec.width, spec.height, false);
    const auto width = static_cast<float> (spec.width);
    const auto height = static_cast<float> (spec.height);
    {
        juce::Graphics g (image);
        drawPanels (g, width, height);
    }
    brushRows (image, 0, static_cast<int> (topBarHeight), 0x5eed0001u, 0.05f);
    brushRows (image, static_cast<int> (topBarHeight), spec.height, 0x5eed0002u, 0.035f);

    juce::Graphics g (image);
    drawPanelEdges (g, width, height);
    drawTopBar (g);
    drawLowerPanel (g);
    return image;
}

} // namespace vellumor::artwork
