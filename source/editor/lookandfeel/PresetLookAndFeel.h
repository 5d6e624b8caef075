#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellumor
{

// The look of the preset box and its menus: the box shows only its text in
// the embedded display face; a menu is a flat dark panel with white rows and
// a darker bar behind the row under the mouse.
class PresetLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr float boxFontHeight = 46.0f;
    static constexpr int menuMinimumWidth = 800;
    static constexpr int iconAreaWidth = 23;

    PresetLookAndFeel();

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    // The 1 px bar of a separator row.
    static juce::Rectangle<int> separatorBar (juce::Rectangle<int> area);
    // The margin left and right of a row's content.
    static int rowSideMargin (int areaWidth) noexcept;
    // Where a menu opens for a box with these screen bounds.
    static juce::Rectangle<int> menuTargetArea (juce::Rectangle<int> boxScreenBounds) noexcept;

    static const juce::Colour menuPanelColour;
    static const juce::Colour highlightBarColour;

private:
    void drawRowGlyphs (juce::Graphics& g, juce::Rectangle<int>& row, bool isTicked, bool hasSubMenu,
                        const juce::Drawable* icon);

    float cornerSize = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLookAndFeel)
};

} // namespace vellumor
