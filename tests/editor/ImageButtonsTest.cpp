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

TEST (ImageButtons, WithoutPictureDrawNothing)
{
    Retrotogglebutton toggle ("t");
    toggle.setBounds (0, 0, 20, 20);
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (testing::isBlank (paint (toggle, true, true)));

    RetroCircuitSimpleButton push ("p");
    push.setBounds (0, 0, 20, 20);
    EXPECT_TRUE (testing::isBlank (paint (push, true, true)));
}

} // namespace
} // namespace vellumor
