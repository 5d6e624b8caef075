/*
 * Tests PresetLookAndFeel's colours, combo box font and pop-up menu placement, and how it draws
 * single menu rows. drawRow paints one row into an image the size of that row. paintedColumns
 * reduces a drawing to the span of columns that hold any visible pixel. With these, the row tests
 * check where the separator bar, highlight, tick, text and chevron land relative to rowSideMargin
 * and iconAreaWidth.
 */
#include "RenderHelpers.h"

#include "editor/lookandfeel/PresetLookAndFeel.h"

#include <gtest/gtest.h>

namespace vellumor
{
namespace
{
struct RowDrawing
{
    bool isSeparator = false, isActive = true, isHighlighted = false, isTicked = false, hasSubMenu = false;
    juce::String text;
};

// Callers pass areas at the origin, so image pixels and row coordinates coincide; no shortcut
// text, icon or text colour is given.
juce::Image drawRow (PresetLookAndFeel& look, juce::Rectangle<int> area, const RowDrawing& row)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    look.drawPopupMenuItem (g, area, row.isSeparator, row.isActive, row.isHighlighted, row.isTicked, row.hasSubMenu,
                            row.text, {}, nullptr, nullptr);
    return image;
}

// Columns (or rows) that hold any visible pixel.
juce::Range<int> paintedColumns (const juce::Image& image)
{
    // -1 means nothing has been found yet; a blank image therefore yields the empty range {-1, 0}.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                if (first < 0)
                    first = x;
                last = x;
                // Once a column is known to be painted, the rest of its pixels need no scan.
                break;
            }
    // Half-open range: a drawing in columns 5 to 94 gives {5, 95}.
    return { first, last + 1 };
}

TEST (PresetLookAndFeel, SetsItsColoursAndSquareCorners)
{
    PresetLookAndFeel look;
    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (look.findColour (juce::ComboBox::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (62, 64, 66));

    juce::Image image (juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 40, 30);
    }
    // A pixel in the middle must be exactly the panel colour, fully covered.
    EXPECT_EQ (image.getPixelAt (20, 15), PresetLookAndFeel::menuPanelColour);
    // Square corners: the corner pixels are covered, not cut away by a radius.
    EXPECT_GE (image.getPixelAt (0, 0).getAlpha(), 250);
    EXPECT_GE (image.getPixelAt (39, 29).getAlpha(), 250);
}

TEST (PresetLookAndFeel, BoxFontIsTheEmbeddedFaceAt46ForAnyBoxSize)
{
    PresetLookAndFeel look;
    // A large box and a tiny one: the height stays 46 instead of following the box.
    for (auto size : { juce::Rectangle<int> (0, 0, 510, 120), juce::Rectangle<int> (0, 0, 20, 10) })
    {
        juce::ComboBox box;
        box.setBounds (size);
        const auto font = look.getComboBoxFont (box);
        EXPECT_FLOAT_EQ (font.getHeight(), 46.0f);
        EXPECT_EQ (font.getTypefaceName(), "Manrope");
    }
}

TEST (PresetLookAndFeel, MenuOpensBesideTheBoxAtLeast800Wide)
{
    PresetLookAndFeel look;
    juce::ComboBox box;
    juce::Label label;
    box.setBounds (100, 200, 204, 48);
    const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    // The expected target keeps the box's top and height (200, 48), but starts 50 right of its
    // left edge and is 500 wide instead of 204.
    EXPECT_EQ (options.getTargetScreenArea(), juce::Rectangle<int> (150, 200, 500, 48));
    EXPECT_EQ (options.getMinimumWidth(), 800);
    EXPECT_EQ (options.getTargetComponent(), nullptr);
    EXPECT_EQ (options.getStandardItemHeight(), 0);
}

TEST (PresetLookAndFeel, SeparatorBarSitsAtHalfHeightRoundedToEven)
{
    // Each expected top is half the height, rounded down, then down again to an even number: 22
    // gives 11 then 10, 10 gives 5 then 4, 9 gives 4, and 1 gives 0.
    for (auto [height, expectedTop] : { std::pair { 22, 10 }, { 10, 4 }, { 9, 4 }, { 1, 0 } })
    {
        const auto bar = PresetLookAndFeel::separatorBar ({ 0, 0, 100, height });
        // Inset by the 100-wide row's side margin of 5 on each side, and one unit tall.
        EXPECT_EQ (bar, juce::Rectangle<int> (5, expectedTop, 90, 1)) << "height " << height;
    }

    PresetLookAndFeel look;
    RowDrawing separator;
    separator.isSeparator = true;
    const auto image = drawRow (look, { 0, 0, 100, 22 }, separator);
    // Down the centre column, only row 10 of the 22 may be painted.
    for (int y = 0; y < 22; ++y)
        EXPECT_EQ (image.getPixelAt (50, y).getAlpha() > 0, y == 10) << "row " << y;
    EXPECT_EQ (paintedColumns (image), juce::Range<int> (5, 95));
}

TEST (PresetLookAndFeel, RowMarginsFollowTheRowWidth)
{
    // The pairs follow width / 20 rounded down: 60 gives 3, and 19 gives 0.
    for (auto [width, margin] : { std::pair { 100, 5 }, { 60, 3 }, { 40, 2 }, { 19, 0 }, { 0, 0 } })
        EXPECT_EQ (PresetLookAndFeel::rowSideMargin (width), margin) << "width " << width;
}

TEST (PresetLookAndFeel, HighlightBarOnlyForActiveRows)
{
    PresetLookAndFeel look;
    RowDrawing row;
    row.isHighlighted = true;
    const auto active = drawRow (look, { 0, 0, 200, 30 }, row);
    EXPECT_EQ (active.getPixelAt (1, 1), PresetLookAndFeel::highlightBarColour);
    EXPECT_EQ (active.getPixelAt (0, 0).getAlpha(), 0);  // inset by one pixel

    // isHighlighted stays true, yet an inactive row must show no highlight bar.
    row.isActive = false;
    row.text = "No Presets In Directory";
    const auto inactive = drawRow (look, { 0, 0, 200, 30 }, row);
    EXPECT_EQ (inactive.getPixelAt (1, 1).getAlpha(), 0);
    // Any exactly white pixel in the row counts; the loops stop at the first one.
    bool white = false;
    for (int x = 0; x < 200 && ! white; ++x)
        for (int y = 0; y < 30 && ! white; ++y)
            white = inactive.getPixelAt (x, y) == juce::Colours::white;
    EXPECT_TRUE (white) << "inactive rows are not dimmed";
}

TEST (PresetLookAndFeel, TickLivesInTheIconAreaAndTextStartsAfterIt)
{
    PresetLookAndFeel look;
    const juce::Rectangle<int> area { 0, 0, 200, 30 };
    // For a 200-wide row this is 1 + 10 = 11: the one-unit inset plus the side margin.
    const int iconLeft = 1 + PresetLookAndFeel::rowSideMargin (200);
    const int textLeft = iconLeft + PresetLookAndFeel::iconAreaWidth;

    RowDrawing ticked;
    ticked.isTicked = true;
    const auto tick = paintedColumns (drawRow (look, area, ticked));
    EXPECT_GE (tick.getStart(), iconLeft);
    // The tick must not paint past the first text column.
    EXPECT_LE (tick.getEnd(), textLeft);

    for (bool isTicked : { false, true })
    {
        RowDrawing text;
        text.text = "Vocal Bus";
        // Reference drawing with the same text and no tick.
        const auto withoutTick = drawRow (look, area, text);
        text.isTicked = isTicked;
        const auto drawn = drawRow (look, area, text);
        // The slice runs from one column left of textLeft to the right edge. Unticked, the two
        // drawings must simply match; ticked, the text must stay where it was and unmarked.
        juce::Image textOnly = drawn.getClippedImage ({ textLeft - 1, 0, 200 - textLeft + 1, 30 });
        EXPECT_GE (paintedColumns (withoutTick).getStart(), textLeft);
        EXPECT_TRUE (testing::imagesEqual (textOnly.createCopy(),
                                           withoutTick.getClippedImage ({ textLeft - 1, 0, 200 - textLeft + 1, 30 }).createCopy()));
    }
}

TEST (PresetLookAndFeel, SubMenuRowEndsInAChevron)
{
    PresetLookAndFeel look;
    RowDrawing row;
    row.hasSubMenu = true;
    const auto columns = paintedColumns (drawRow (look, { 0, 0, 200, 30 }, row));
    // The chevron is 0.6 of the 17-unit menu font's ascent wide, at the row's right margin.
    const int right = 200 - 1 - PresetLookAndFeel::rowSideMargin (200);
    EXPECT_GE (columns.getStart(), right - 12);
    EXPECT_LE (columns.getEnd(), right + 1);
}

} // namespace
} // namespace vellumor
