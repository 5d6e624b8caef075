#include "RenderHelpers.h"

#include "editor/ImageButtons.h"

#include <gtest/gtest.h>

namespace vellumor
{
namespace
{
template <typename ButtonType>
juce::Image paint (ButtonType& button, bool highlighted, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g (image);
    button.paintButton (g, highlighted, down);
    return image;
}

TEST (Retrotogglebutton, ShowsTopFrameOffAndBottomFrameOnRegardlessOfMouse)
{
    Retrotogglebutton toggle ("AGButton");
    EXPECT_EQ (toggle.getName(), "AGButton");
    toggle.buttonImage = testing::makeNumberedStrip (99, 101, 2);
    toggle.setBounds (0, 0, 99, 101);

    for (bool highlighted : { false, true })
        for (bool down : { false, true })
        {
            toggle.setToggleState (false, juce::dontSendNotification);
            EXPECT_EQ (testing::frameShownAt (paint (toggle, highlighted, down), 50, 100, 2), 0);
            toggle.setToggleState (true, juce::dontSendNotification);
            EXPECT_EQ (testing::frameShownAt (paint (toggle, highlighted, down), 50, 0, 2), 1);
        }
}

TEST (Retrotogglebutton, StretchesEachFrameOverItsBounds)
{
    Retrotogglebutton power ("powerButton");
    power.buttonImage = testing::makeNumberedStrip (86, 145, 2);
    power.setBounds (0, 0, 86, 138);
    power.setToggleState (true, juce::dontSendNotification);
    const auto image = paint (power, false, false);
    EXPECT_EQ (testing::frameShownAt (image, 2, 2, 2), 1);
    EXPECT_EQ (testing::frameShownAt (image, 83, 135, 2), 1);
}

TEST (Retrotogglebutton, OddPictureHeightLeavesTheLastRowUnused)
{
    // Five rows: frames of two rows; the bottom frame is rows 2 and 3.
    Retrotogglebutton toggle ("t");
    toggle.buttonImage = testing::makeNumberedStrip (3, 1, 5);
    toggle.setBounds (0, 0, 3, 2);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto image = paint (toggle, false, false);
    EXPECT_EQ (testing::frameShownAt (image, 1, 0, 5), 2);
    EXPECT_EQ (testing::frameShownAt (image, 1, 1, 5), 3);
}

TEST (RetroCircuitSimpleButton, DrawsIntoTheTopHalfAndShowsTheDownFrameWhileHeld)
{
    RetroCircuitSimpleButton save ("Save Button");
    save.buttonImage = testing::makeNumberedStrip (60, 60, 2);
    save.setBounds (0, 0, 100, 200);

    const auto up = paint (save, true, false);
    EXPECT_EQ (testing::frameShownAt (up, 2, 2, 2), 0);
    EXPECT_EQ (testing::frameShownAt (up, 97, 97, 2), 0);
    EXPECT_EQ (up.getPixelAt (50, 100).getAlpha(), 0);
    EXPECT_EQ (up.getPixelAt (50, 199).getAlpha(), 0);

    EXPECT_EQ (testing::frameShownAt (paint (save, false, true), 50, 50, 2), 1);

    // Clicks count only where the icon is drawn.
    EXPECT_TRUE (save.hitTest (50, 99));
    EXPECT_FALSE (save.hitTest (50, 100));
    EXPECT_FALSE (save.hitTest (50, 150));
}

// Like the preset icons: each 60 x 60 frame drawn in its middle only, the
// held (bright) frame a little larger than the dim one.
TEST (RetroCircuitSimpleButton, TakesClicksOnlyWithinTheShownFramesOpaqueBounds)
{
    juce::Image picture (juce::Image::ARGB, 60, 120, true);
    {
        juce::Graphics g (picture);
        g.setColour (juce::Colours::white);
        g.fillRect (12, 12, 36, 38);
        g.fillRect (10, 60 + 10, 40, 40);
    }
    RetroCircuitSimpleButton button ("Delete Button");
    button.buttonImage = picture;
    button.setBounds (0, 0, 100, 200); // frames drawn at 5/3 scale into the top half

    struct Case
    {
        int x, y;
        bool up, held;
    };
    const Case cases[] = {
        { 50, 50, true, true },   // the middle
        { 20, 20, true, true },   // the dim frame's top left corner
        { 79, 83, true, true },   // and its bottom right
        { 19, 50, false, true },  // left of the dim frame, on the bright one
        { 80, 50, false, true },  // right of the dim frame, on the bright one
        { 50, 18, false, true },  // above the dim frame, on the bright one
        { 50, 84, false, false }, // below both
        { 16, 50, false, false }, // left of both
        { 84, 50, false, false }, // right of both
        { 50, 5, false, false },  // above both
        { 50, 150, false, false } // the undrawn lower half
    };
    for (const auto& c : cases)
    {
        button.setState (juce::Button::buttonNormal);
        EXPECT_EQ (button.hitTest (c.x, c.y), c.up) << c.x << ", " << c.y << " up";
        button.setState (juce::Button::buttonDown);
        EXPECT_EQ (button.hitTest (c.x, c.y), c.held) << c.x << ", " << c.y << " held";
    }

    // A new picture is measured anew.
    button.setState (juce::Button::buttonNormal);
    button.buttonImage = testing::makeNumberedStrip (60, 60, 2);
    EXPECT_TRUE (button.hitTest (2, 2));
}

TEST (ImageButtons, WithoutPictureDrawNothing)
{
    Retrotogglebutton toggle ("t");
    toggle.setBounds (0, 0, 20, 20);
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (testing::isBlank (paint (toggle, true, true)));

    RetroCircuitSimpleButton push ("p");
    push.setBounds (0, 0, 20, 20);
    EXPECT_TRUE (testing::isBlank (paint (push, true, true)));
    // It still works as a button in its top half.
    EXPECT_TRUE (push.hitTest (10, 9));
    EXPECT_FALSE (push.hitTest (10, 10));
}

} // namespace
} // namespace vellumor
