/*
 * Checks the value bubble of FadeinPopupSlider. It stays detached and hidden until mouseEnter,
 * then joins the top-level component to the left of the knob. It shows the knob's value text with
 * its suffix and follows value changes. It leaves on mouseExit and on the knob's destruction. The
 * fixture nests the knob in an editor inside a window, so the bubble's parent differs from the
 * knob's. The tests call the mouse handlers directly with a built event, with no real mouse
 * involved.
 */
#include "RenderHelpers.h"

#include "editor/FadeinPopupSlider.h"

#include <gtest/gtest.h>

namespace vellumor
{
namespace
{
juce::MouseEvent mouseEventOn (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    // An event at (10, 10) in the knob from the main mouse source, with no modifiers, the press
    // time set to now and zero clicks.
    return { juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, { 10.0f, 10.0f }, now, 0, false };
}

struct PopupFixture : ::testing::Test
{
    juce::Component window;
    juce::Component editor;
    // Held by pointer so a test can destroy the knob while its bubble is shown.
    std::unique_ptr<FadeinPopupSlider> knob = std::make_unique<FadeinPopupSlider> (juce::Slider::RotaryVerticalDrag,
                                                                                  juce::Slider::NoTextBox);

    void SetUp() override
    {
        window.setBounds (0, 0, 800, 400);
        editor.setBounds (0, 0, 800, 400);
        window.addAndMakeVisible (editor);
        // Range, step and start value make the value text "-3.5 dB", which the content test relies
        // on.
        knob->setRange (-12.0, 12.0, 0.1);
        knob->setTextValueSuffix (" dB");
        knob->setValue (-3.5);
        // The knob sits mid-window at x 400, which leaves room on its left for the bubble.
        knob->setBounds (400, 100, 75, 75);
        editor.addAndMakeVisible (*knob);
    }

    const FadeinPopupSlider::NumberPopup& popup() const { return knob->getPopup(); }

    juce::Image renderPopup() const
    {
        // Ignore the fade's current alpha: only the content matters here.
        auto& bubble = const_cast<FadeinPopupSlider::NumberPopup&> (popup());
        juce::Image image (juce::Image::ARGB, bubble.getWidth(), bubble.getHeight(), true);
        juce::Graphics g (image);
        bubble.paintEntireComponent (g, true);
        return image;
    }
};

TEST_F (PopupFixture, StaysDetachedAndHiddenUntilTheMouseArrives)
{
    EXPECT_EQ (popup().getParentComponent(), nullptr);
    EXPECT_FALSE (popup().isVisible());
    // The colours are set by the constructor, before the bubble is ever shown.
    EXPECT_EQ (popup().findColour (juce::BubbleComponent::backgroundColourId), juce::Colour (69, 64, 73));
    EXPECT_EQ (popup().findColour (juce::BubbleComponent::outlineColourId), juce::Colours::white);

    int width = 0, height = 0;
    const_cast<FadeinPopupSlider::NumberPopup&> (popup()).getContentSize (width, height);
    // The content area is fixed at 69 x 25, whatever the text.
    EXPECT_EQ (width, 69);
    EXPECT_EQ (height, 25);
}

TEST_F (PopupFixture, MouseEnterShowsTheBubbleLeftOfTheKnobInTheTopLevelComponent)
{
    knob->mouseEnter (mouseEventOn (*knob));
    EXPECT_EQ (popup().getParentComponent(), &window);
    EXPECT_TRUE (popup().isVisible());

    const auto bubble = popup().getBounds();
    // The arrow reaches towards the knob's left edge; the body lies left of it.
    EXPECT_LT (bubble.getCentreX(), knob->getX());
    // The bubble's right edge may pass the knob's left edge by at most the arrow's length.
    EXPECT_LE (bubble.getRight(), knob->getX() + FadeinPopupSlider::NumberPopup::arrowLength);
    EXPECT_NEAR (bubble.getCentreY(), knob->getBounds().getCentreY(), 1);
}

TEST_F (PopupFixture, TextFollowsTheValueWhileShown)
{
    knob->mouseEnter (mouseEventOn (*knob));
    const auto before = renderPopup();
    bool hasText = false;
    // Looks for a pixel brighter than 0.9, which only the whitesmoke text gives.
    for (int y = 0; y < before.getHeight() && ! hasText; ++y)
        for (int x = 0; x < before.getWidth() && ! hasText; ++x)
            hasText = before.getPixelAt (x, y).getBrightness() > 0.9f;
    EXPECT_TRUE (hasText);

    knob->setValue (7.2);
    EXPECT_FALSE (testing::imagesEqual (before, renderPopup()));
}

TEST_F (PopupFixture, ContentIsTheKnobsValueTextWithItsSuffix)
{
    const auto paintContent = [] (FadeinPopupSlider::NumberPopup& bubble)
    {
        // Paints only the content at its own size, without the bubble's shape or outline.
        juce::Image image (juce::Image::ARGB, 69, 25, true);
        juce::Graphics g (image);
        bubble.paintContent (g, 69, 25);
        return image;
    };
    const auto expectedText = [] (const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, 69, 25, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::whitesmoke);
        // The reference uses the same colour, the default font and centred fitting on one line, so
        // equal images mean the bubble draws exactly this text.
        g.drawFittedText (text, 0, 0, 69, 25, juce::Justification::centred, 1);
        return image;
    };

    auto& bubble = const_cast<FadeinPopupSlider::NumberPopup&> (popup());
    ASSERT_EQ (knob->getTextFromValue (knob->getValue()), "-3.5 dB");
    EXPECT_TRUE (testing::imagesEqual (paintContent (bubble), expectedText ("-3.5 dB")));
    // Without the suffix the image differs, so the suffix is really drawn.
    EXPECT_FALSE (testing::imagesEqual (paintContent (bubble), expectedText ("-3.5")));
}

TEST_F (PopupFixture, MouseExitRemovesTheBubbleAndReentryBringsItBack)
{
    knob->mouseEnter (mouseEventOn (*knob));
    knob->mouseExit (mouseEventOn (*knob));
    EXPECT_EQ (popup().getParentComponent(), nullptr);

    knob->mouseEnter (mouseEventOn (*knob));
    EXPECT_EQ (popup().getParentComponent(), &window);
    EXPECT_TRUE (popup().isVisible());
}

TEST_F (PopupFixture, DestroyingTheKnobWhileShownLeavesNothingBehind)
{
    knob->mouseEnter (mouseEventOn (*knob));
    knob.reset();
    // The bubble that was attached to the window is gone along with the knob.
    EXPECT_EQ (window.getNumChildComponents(), 1);  // only the editor remains
    EXPECT_EQ (editor.getNumChildComponents(), 0);
}

TEST (FadeinPopupSlider, EveryConstructorSetsUpThePopup)
{
    // The default and the named constructor both give the bubble its colours.
    FadeinPopupSlider plain;
    FadeinPopupSlider named ("knob");
    EXPECT_EQ (named.getName(), "knob");
    for (const auto* slider : { &plain, &named })
        EXPECT_EQ (slider->getPopup().findColour (juce::BubbleComponent::backgroundColourId), juce::Colour (69, 64, 73));
}

} // namespace
} // namespace vellumor
