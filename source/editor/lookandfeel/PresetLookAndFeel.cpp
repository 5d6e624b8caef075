/*
 * Paints the preset box and its popup menus. The constructor makes the box's outline and fill
 * transparent. drawPopupMenuItem paints each row through separatorBar, rowSideMargin and
 * drawRowGlyphs; the last trims the row it is given, so the text fills what is left.
 * getOptionsForComboBoxPopupMenu opens menus at menuTargetArea.
 */
#include "PresetLookAndFeel.h"

#include "../EmbeddedArtwork.h"

namespace vellumor
{

const juce::Colour PresetLookAndFeel::menuPanelColour { 69, 64, 73 };
const juce::Colour PresetLookAndFeel::highlightBarColour { 49, 46, 51 };

PresetLookAndFeel::PresetLookAndFeel()
{
    // A transparent outline and fill leave only the box's text visible over the background.
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (62, 64, 66));
}

void PresetLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (menuPanelColour);
    // cornerSize is zero, so this panel and the row bars are plain rectangles.
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), cornerSize);
}

juce::Rectangle<int> PresetLookAndFeel::separatorBar (juce::Rectangle<int> area)
{
    auto bar = area.reduced (5, 0);
    // Example: a 100 x 21 area gives a bar 90 wide starting at x + 5, one pixel high at row 10,
    // the middle row.
    bar.removeFromTop (juce::roundToInt (static_cast<float> (bar.getHeight()) * 0.5f - 0.5f));
    return bar.removeFromTop (1);
}

int PresetLookAndFeel::rowSideMargin (int areaWidth) noexcept
{
    // Example: an 800 px row gets 5 px, a 60 px row gets 3 px.
    return std::min (5, areaWidth / 20);
}

juce::Rectangle<int> PresetLookAndFeel::menuTargetArea (juce::Rectangle<int> boxScreenBounds) noexcept
{
    // The target is 500 px wide, starts 50 px right of the box's left edge and spans the box's
    // height.
    return { boxScreenBounds.getX() + 50, boxScreenBounds.getY(), 500, boxScreenBounds.getHeight() };
}

void PresetLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                           bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* /*textColour*/)
{
    if (isSeparator)
    {
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRoundedRectangle (separatorBar (area).toFloat(), cornerSize);
        return;
    }

    // The 1 px inset keeps neighbouring highlight bars apart.
    auto row = area.reduced (1);

    // Inactive rows are drawn like active ones: the only inactive row the
    // preset menus show is the empty folder's notice, which must stay legible.
    if (isHighlighted && isActive)
    {
        g.setColour (highlightBarColour);
        g.fillRoundedRectangle (row.toFloat(), cornerSize);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        // Rows that are not highlighted are white, and so are inactive rows even under the mouse.
        g.setColour (juce::Colours::white);
    }

    const int margin = rowSideMargin (area.getWidth());
    row.removeFromLeft (margin);
    row.removeFromRight (margin);

    const auto font = createPresetFont();
    g.setFont (font);

    // drawRowGlyphs takes the icon column from the left of row and any submenu arrow from its
    // right, so the text drawn below starts after them.
    drawRowGlyphs (g, row, isTicked, hasSubMenu, icon);
    row.removeFromRight (3);

    // The shortcut and the label share the same area, justified right and left. The label keeps to
    // one line and is squeezed or cut to fit.
    if (shortcutKeyText.isNotEmpty())
        g.drawText (shortcutKeyText, row, juce::Justification::centredRight, true);

    g.drawFittedText (text, row, juce::Justification::centredLeft, 1);
}

void PresetLookAndFeel::drawRowGlyphs (juce::Graphics& g, juce::Rectangle<int>& row, bool isTicked,
                                       bool hasSubMenu, const juce::Drawable* icon)
{
    // The 23 px icon column is always taken, so labels line up whether or not a row has an icon or
    // a tick.
    const auto iconArea = row.removeFromLeft (iconAreaWidth).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        row.removeFromLeft (9);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // A fifth of the width comes off each side, so in 23 px the tick fits within 13.8 px.
        const auto tickArea = iconArea.reduced (iconArea.getWidth() / 5.0f, 0.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
    }

    if (hasSubMenu)
    {
        const float arrowHeight = 0.6f * getPopupMenuFont().getAscent();
        // The arrow takes a column from the right as wide as its height, truncated. The chevron
        // itself is 0.6 of that wide and is centred on the row.
        const auto arrowArea = row.removeFromRight (static_cast<int> (arrowHeight));
        const auto x = static_cast<float> (arrowArea.getX());
        const auto centreY = static_cast<float> (row.getY() + row.getHeight() / 2);

        juce::Path arrow;
        arrow.startNewSubPath (x, centreY - arrowHeight * 0.5f);
        arrow.lineTo (x + arrowHeight * 0.6f, centreY);
        arrow.lineTo (x, centreY + arrowHeight * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }
}

juce::Font PresetLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    auto font = createPresetFont();
    font.setHeight (boxFontHeight);
    return font;
}

juce::PopupMenu::Options PresetLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    // Menus are at least 800 px wide.
    return juce::PopupMenu::Options()
        .withMinimumWidth (menuMinimumWidth)
        .withTargetScreenArea (menuTargetArea (box.getScreenBounds()));
}

} // namespace vellumor
