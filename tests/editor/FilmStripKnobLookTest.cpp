/*
 * Checks how a knob value picks a frame of a vertical film strip, and how that frame is drawn.
 * knobFrameFor is tested directly against tables of values for each frame rule, and against values
 * outside the range, NaN, infinities and an empty range. The looks are tested through a real
 * rotary slider. Each rendered slider is compared pixel by pixel with the expected frame cropped
 * from the loaded picture and stretched to the slider's size, and also with the neighbouring
 * frame. drawKnobFrame is checked on its own, once with a strip whose frames have distinct colours
 * and once with a null strip.
 */
#include "RenderHelpers.h"

#include "editor/lookandfeel/FilmStripKnobLook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vellumor
{
namespace
{
// One table row: the knob name appears only in failure messages, then the rule, the slider's
// range, the value and the frame it must show.
struct FrameCase
{
    const char* knob;
    KnobFrameRule rule;
    double minimum, maximum, value;
    int expectedFrame;
};

class KnobFrameRuleTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P (KnobFrameRuleTest, MapsValueToFrame)
{
    const auto& c = GetParam();
    EXPECT_EQ (knobFrameFor (c.rule, c.value, c.minimum, c.maximum), c.expectedFrame)
        << c.knob << " at " << c.value;
}

constexpr auto bipolar = KnobFrameRule::bipolar;
constexpr auto steps58 = KnobFrameRule::steps58;
constexpr auto steps59 = KnobFrameRule::steps59;
constexpr auto six = KnobFrameRule::sixPositions;

// On -12..12 the trim rows imply 64 frames per half. Left of zero the frame is |value| / 12 * 64
// rounded down: -0.2 gives 1.07, so 1, and -0.18 gives 0.96, so 0. Right of zero it is 64 plus
// that amount rounded up, so 0.19 gives 64 + 2 = 66. steps58 rounds the fraction times 58, so -5
// is 0.25 * 58 = 14.5, giving 15. steps59 takes the ceiling, so 50 of 100 is 29.5, giving 30.
INSTANTIATE_TEST_SUITE_P (Rules, KnobFrameRuleTest, ::testing::Values (
    // Trim knobs: the left half is read backwards from the centre.
    FrameCase { "trim", bipolar, -12, 12, -12, 64 },
    FrameCase { "trim", bipolar, -12, 12, -6, 32 },
    FrameCase { "trim", bipolar, -12, 12, -0.2, 1 },
    FrameCase { "trim", bipolar, -12, 12, -0.1875, 1 },
    FrameCase { "trim", bipolar, -12, 12, -0.18, 0 },
    FrameCase { "trim", bipolar, -12, 12, -0.1, 0 },
    FrameCase { "trim", bipolar, -12, 12, 0, 0 },
    FrameCase { "trim", bipolar, -12, 12, 0.1, 65 },
    FrameCase { "trim", bipolar, -12, 12, 0.1875, 65 },
    FrameCase { "trim", bipolar, -12, 12, 0.19, 66 },
    FrameCase { "trim", bipolar, -12, 12, 0.2, 66 },
    FrameCase { "trim", bipolar, -12, 12, 6, 96 },
    FrameCase { "trim", bipolar, -12, 12, 12, 128 },
    // 58 steps over 60 frames: the last frame is never shown.
    FrameCase { "output", steps58, -10, 10, -10, 0 },
    FrameCase { "output", steps58, -10, 10, -5, 15 },
    FrameCase { "output", steps58, -10, 10, 0, 29 },
    FrameCase { "output", steps58, -10, 10, 5, 44 },
    FrameCase { "output", steps58, -10, 10, 10, 58 },
    FrameCase { "low pass", steps58, 8000, 20000, 20000, 58 },
    FrameCase { "high pass", steps58, 20, 110, 20, 0 },
    FrameCase { "high pass", steps58, 20, 110, 110, 58 },
    // 59 steps: every frame is reachable; the ceiling lifts anything above the minimum.
    FrameCase { "mix", steps59, 0, 100, 0, 0 },
    FrameCase { "mix", steps59, 0, 100, 0.001, 1 },
    FrameCase { "mix", steps59, 0, 100, 50, 30 },
    FrameCase { "mix", steps59, 0, 100, 100, 59 },
    FrameCase { "drive", steps59, 0.01, 1, 0.01, 0 },
    FrameCase { "drive", steps59, 0.01, 1, 1, 59 },
    FrameCase { "ratio", six, 0, 5, 0, 0 },
    FrameCase { "ratio", six, 0, 5, 1, 1 },
    FrameCase { "ratio", six, 0, 5, 2, 2 },
    FrameCase { "ratio", six, 0, 5, 3, 3 },
    FrameCase { "ratio", six, 0, 5, 4, 4 },
    FrameCase { "ratio", six, 0, 5, 5, 5 }));

TEST (KnobFrameRule, ValuesTheSliderNeverHoldsStayInsideTheStrip)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Pairs each rule with the number of frames in its strip; every value goes through the -12..12
    // range and must still land on an index in [0, frames).
    for (auto [rule, frames] : { std::pair { bipolar, 130 }, { steps58, 60 }, { steps59, 60 }, { six, 6 } })
    {
        for (double value : { -100.0, 100.0, nan, inf, -inf })
        {
            const int frame = knobFrameFor (rule, value, -12.0, 12.0);
            EXPECT_GE (frame, 0);
            EXPECT_LT (frame, frames);
        }
        // Minimum equals maximum, so the range has zero width to divide by; the result must still
        // be a valid frame.
        const int zeroWidth = knobFrameFor (rule, 3.0, 3.0, 3.0);
        EXPECT_GE (zeroWidth, 0);
        EXPECT_LT (zeroWidth, frames);
    }
    // Out-of-range values stop at the ends of the strip's halves: -100 shows 64 and 100 shows 128,
    // the same as -12 and 12 in the table.
    EXPECT_EQ (knobFrameFor (bipolar, -100.0, -12.0, 12.0), 64);
    EXPECT_EQ (knobFrameFor (bipolar, 100.0, -12.0, 12.0), 128);
}

// One frame of a strip drawn over a rectangle, independently of the looks.
juce::Image expectedFrame (const juce::Image& strip, int frames, int frame, int width, int height)
{
    // Integer division: rows left over below the last whole frame are ignored, and the chosen
    // frame starts at row frame * frameHeight.
    const int frameHeight = strip.getHeight() / frames;
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.drawImage (strip.getClippedImage ({ 0, frame * frameHeight, strip.getWidth(), frameHeight }),
                 0, 0, width, height, 0, 0, strip.getWidth(), frameHeight);
    return image;
}

// Owns a size x size rotary slider with no text box, so the look paints the knob over the whole
// bounds; the look passed in must outlive it.
struct KnobUnderTest
{
    KnobUnderTest (juce::LookAndFeel& look, double minimum, double maximum, double interval, int size)
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (minimum, maximum, interval);
        slider.setBounds (0, 0, size, size);
        slider.setLookAndFeel (&look);
    }
    // Detaches the look, so the slider no longer refers to it when the caller destroys the look
    // afterwards.
    ~KnobUnderTest() { slider.setLookAndFeel (nullptr); }

    juce::Image render (double value)
    {
        // Only the value changes; no listener is told.
        slider.setValue (value, juce::dontSendNotification);
        // Paints the slider into a fresh transparent image of its own size.
        return testing::renderComponent (slider);
    }

    juce::Slider slider;
};

template <typename Look>
void expectSliderShowsFrame (const pictures::PictureSpec& picture, double minimum, double maximum, double interval,
                             int size, double value, int frame)
{
    // Declared before the knob, so it is destroyed after the knob has let go of it.
    Look look;
    KnobUnderTest knob (look, minimum, maximum, interval, size);
    const auto strip = loadPicture (picture);
    // ASSERT returns from this helper at once, so a missing picture stops the test before any
    // comparison with an invalid image.
    ASSERT_TRUE (strip.isValid());

    const auto drawn = knob.render (value);
    EXPECT_TRUE (testing::imagesEqual (drawn, expectedFrame (strip, picture.frames, frame, size, size)))
        << picture.fileName << " at " << value << " should show frame " << frame;
    // The neighbouring frame must look different, or the comparison proves nothing.
    const int neighbour = frame > 0 ? frame - 1 : frame + 1;
    EXPECT_FALSE (testing::imagesEqual (drawn, expectedFrame (strip, picture.frames, neighbour, size, size)));
}

TEST (FilmStripKnobLook, EachLookDrawsItsFrameThroughTheSlider)
{
    // The small strips are stretched from 64 to 75 units; the large ones are drawn at their own size.
    expectSliderShowsFrame<CustomLookAndFeelBI> (pictures::trimKnob, -12, 12, 0, 75, -6.0, 32);
    expectSliderShowsFrame<CustomLookAndFeelBI> (pictures::trimKnob, -12, 12, 0, 75, 12.0, 128);
    expectSliderShowsFrame<CustomLookAndFeelREV> (pictures::lowPassKnob, 8000, 20000, 0, 75, 20000.0, 58);
    // 65 is halfway along 20..110, and 0.5 * 58 = 29 gives frame 29.
    expectSliderShowsFrame<CustomLookAndFeelKn> (pictures::highPassKnob, 20, 110, 0, 75, 65.0, 29);
    // 0.505 is halfway along 0.01..1; 0.5 * 59 = 29.5, which the ceiling lifts to frame 30.
    expectSliderShowsFrame<CustomLookAndFeelA> (pictures::driveKnob, 0.01, 1, 0, 209, 0.505, 30);
    expectSliderShowsFrame<CustomLookAndFeelC> (pictures::outputKnob, -10, 10, 0, 220, 0.0, 29);
    // With an interval of 1 the slider holds whole numbers, and 2 on 0..5 must show frame 2 of
    // six.
    expectSliderShowsFrame<CustomLookAndFeelD> (pictures::decayKnob, 0, 5, 1, 196, 2.0, 2);
    expectSliderShowsFrame<CustomLookAndFeelE> (pictures::ratioKnob, 0, 5, 1, 206, 4.0, 4);
    expectSliderShowsFrame<CustomLookAndFeelF> (pictures::mixKnob, 0, 100, 0, 199, 0.001, 1);
}

TEST (FilmStripKnobLook, OneLookServesTwoKnobsWithTheirOwnValues)
{
    // One look object serves both sliders, so each frame has to follow its own slider's value: -12
    // gives 64, and 6 gives 64 + 32 = 96.
    CustomLookAndFeelBI shared;
    KnobUnderTest input (shared, -12, 12, 0, 75);
    KnobUnderTest output (shared, -12, 12, 0, 75);
    const auto strip = loadPicture (pictures::trimKnob);

    const auto left = input.render (-12.0);
    const auto right = output.render (6.0);
    EXPECT_TRUE (testing::imagesEqual (left, expectedFrame (strip, 130, 64, 75, 75)));
    EXPECT_TRUE (testing::imagesEqual (right, expectedFrame (strip, 130, 96, 75, 75)));
}

TEST (FilmStripKnobLook, FrameFillsTheGivenSizeWhateverTheStripHolds)
{
    // Six 8 x 8 frames, each filled with a colour that names its index.
    const auto strip = testing::makeNumberedStrip (8, 8, 6);
    juce::Image image (juce::Image::ARGB, 30, 20, true);
    {
        juce::Graphics g (image);
        // Frame 4 of 6 is drawn into 30 x 20, so the square frame is stretched unevenly; every
        // sampled pixel must read back as frame 4.
        drawKnobFrame (g, strip, 6, 4, 30, 20);
    }
    // Sample just inside the corners: the resampler softens the outermost pixels.
    for (auto [x, y] : { std::pair { 2, 2 }, { 27, 2 }, { 2, 17 }, { 27, 17 }, { 15, 10 } })
        EXPECT_EQ (testing::frameShownAt (image, x, y, 6), 4) << x << "," << y;
}

TEST (FilmStripKnobLook, NullStripDrawsNothing)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        // A default juce::Image is null; even with frame 10 of 60 requested, the 20 x 20 image
        // must stay fully transparent.
        drawKnobFrame (g, {}, 60, 10, 20, 20);
    }
    EXPECT_TRUE (testing::isBlank (image));
}

} // namespace
} // namespace vellumor
