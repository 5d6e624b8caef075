/*
 * Sizes and paints tooltips. getTooltipBounds fits the box to the text, wrapping long text, and
 * drawTooltip paints into whatever size results.
 */
#include "CustomLookAndFeelTT.h"

namespace vellumor
{

juce::Rectangle<int> CustomLookAndFeelTT::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                            juce::Rectangle<int> /*parentArea*/)
{
    const juce::Font font (measureFontHeight);
    const int textWidth = font.getStringWidth (tipText);

    // Example: text 100 px wide in the 30 px font gives a 120 x 50 box.
    int width = textWidth + padding;
    int height = static_cast<int> (font.getHeight()) + padding;

    // Text 255 px wide or wider is laid out wrapped at 255 px, so the box is 275 wide and its text
    // height is capped at 180.
    if (textWidth >= wrapWidth)
    {
        juce::AttributedString wrapped;
        wrapped.setJustification (juce::Justification::centredLeft);
        wrapped.append (tipText, font, juce::Colours::white);

        juce::TextLayout layout;
        layout.createLayout (wrapped, static_cast<float> (wrapWidth));
        width = wrapWidth + padding;
        height = std::min (static_cast<int> (layout.getHeight()), maxTextHeight) + padding;
    }

    // The parent area is ignored, so nothing here keeps the box on screen.
    return { screenPos.x - offsetFromMouse, screenPos.y + offsetFromMouse, width, height };
}

void CustomLookAndFeelTT::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (juce::Colours::black.withAlpha (0.9f));

    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), 5.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (drawFontHeight));
    // The text is inset 5 px left and right and 2 px top and bottom, and kept to one line.
    g.drawFittedText (text, 5, 2, width - 10, height - 4, juce::Justification::centredLeft, 1);
}

} // namespace vellumor
