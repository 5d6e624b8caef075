/*
 * Tests where CustomLookAndFeelTT places a tooltip relative to the mouse, how the tooltip widens,
 * wraps and stops growing in height, and how it is drawn. Expected widths are derived from
 * measuredWidth, which measures text in a 30-unit font, plus 20.
 */
#include "RenderHelpers.h"

#include "editor/lookandfeel/CustomLookAndFeelTT.h"

#include <gtest/gtest.h>

namespace vellumor
{
namespace
{
int measuredWidth (const juce::String& text) { return juce::Font (30.0f).getStringWidth (text); }

// The shortest run of a letter whose measured width reaches the given width.
juce::String textReaching (int width)
{
    juce::String text;
    // Adds one letter at a time, so the first string at or over the width is returned; a width of
    // zero or less returns the empty string.
    while (measuredWidth (text) < width)
        text << "n";
    return text;
}

TEST (CustomLookAndFeelTT, ShortTipSitsBelowLeftOfTheMouseInOneLine)
{
    CustomLookAndFeelTT look;
    const juce::String tip ("Drive");
    const auto bounds = look.getTooltipBounds (tip, { 400, 300 }, { 0, 0, 10, 10 });
    // With the mouse at (400, 300), the box sits 50 left and 50 below it, a single line is 50
    // tall, and 20 is added to the text width.
    EXPECT_EQ (bounds, juce::Rectangle<int> (350, 350, measuredWidth (tip) + 20, 50));
}

TEST (CustomLookAndFeelTT, WrapsFromTheWrapWidthOnAndCapsTheHeight)
{
    CustomLookAndFeelTT look;
    // atWrap is the shortest run reaching 255, so one letter fewer stays below it.
    const auto atWrap = textReaching (255);
    const auto belowWrap = atWrap.dropLastCharacters (1);
    ASSERT_LT (measuredWidth (belowWrap), 255);

    const auto narrow = look.getTooltipBounds (belowWrap, { 0, 0 }, {});
    EXPECT_EQ (narrow.getWidth(), measuredWidth (belowWrap) + 20);
    EXPECT_LE (narrow.getWidth(), 274);
    EXPECT_EQ (narrow.getHeight(), 50);

    const auto wide = look.getTooltipBounds (atWrap, { 0, 0 }, {});
    // Reaching 255 fixes the width at 255 + 20 = 275 and wraps the text.
    EXPECT_EQ (wide.getWidth(), 275);
    EXPECT_GT (wide.getHeight(), 20);
    EXPECT_LE (wide.getHeight(), 200);

    const auto twoLines = look.getTooltipBounds ("Sets how hard the compressor works on the signal", { 0, 0 }, {});
    EXPECT_EQ (twoLines.getWidth(), 275);
    EXPECT_GT (twoLines.getHeight(), 50);

    const auto huge = look.getTooltipBounds (juce::String::repeatedString ("word ", 200), { 0, 0 }, {});
    // Two hundred words far exceed what fits, so the height stops at the 200 cap.
    EXPECT_EQ (huge.getHeight(), 200);
}

TEST (CustomLookAndFeelTT, IsNotPulledBackOntoTheScreen)
{
    CustomLookAndFeelTT look;
    const auto bounds = look.getTooltipBounds ("Tip", { 10, 5000 }, { 0, 0, 1920, 1080 });
    // The mouse at (10, 5000) gives (-40, 5050), which is left of and below a 1920 x 1080 screen.
    EXPECT_EQ (bounds.getPosition(), juce::Point<int> (-40, 5050));
}

TEST (CustomLookAndFeelTT, DrawsOneLineOnADarkTranslucentBox)
{
    CustomLookAndFeelTT look;
    juce::Image image (juce::Image::ARGB, 275, 200, true);
    {
        juce::Graphics g (image);
        look.drawTooltip (g, juce::String::repeatedString ("word ", 40), 275, 200);
    }
    // Background alpha near 230 of 255: dark but translucent.
    EXPECT_NEAR (image.getPixelAt (100, 10).getAlpha(), 230, 2);

    int firstTextRow = -1, lastTextRow = -1;
    // Scans for bright pixels inside a small border; the first and last rows found bound the drawn
    // text.
    for (int y = 2; y < 198; ++y)
        for (int x = 5; x < 270; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.7f)
            {
                if (firstTextRow < 0)
                    firstTextRow = y;
                lastTextRow = y;
            }
    ASSERT_GE (firstTextRow, 0);
    EXPECT_LT (lastTextRow - firstTextRow, 45);  // one 40-unit line, not several
    // The text's vertical middle must lie near the middle of the 200-unit box.
    EXPECT_NEAR ((firstTextRow + lastTextRow) / 2, 100, 20);
}

} // namespace
} // namespace vellumor
