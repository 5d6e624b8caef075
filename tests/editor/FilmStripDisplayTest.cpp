/*
 * Checks FilmStripComponent, which reads a level through a pointer to an atomic float and paints
 * the matching frame of a vertical strip, stretched over its bounds. It also checks
 * MeterComponent, which does the same with the meter picture and the second float of a pair.
 * frameFor maps a value and a frame count to a frame index, or to nullopt when no frame can be
 * chosen, and the component then skips that paint. The rendering tests read back the frame shown
 * with frameShownAt.
 */
#include "RenderHelpers.h"

#include "editor/EmbeddedArtwork.h"
#include "editor/FilmStripComponent.h"
#include "editor/MeterComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace vellumor
{
namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct DisplayCase
{
    float value;
    unsigned int frames;
    std::optional<int> expected;
};

class FilmStripFrameTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P (FilmStripFrameTest, SelectsFrame)
{
    const auto& c = GetParam();
    EXPECT_EQ (FilmStripComponent::frameFor (c.value, c.frames), c.expected) << c.value << " of " << c.frames;
}

// The value is scaled by the frame count and clamped to 0 through frames − 1: 0.25 × 60 gives 15
// and 0.5 × 38 gives 19. 1.0 and above give the last frame and negatives give 0. Infinite and NaN
// values, zero frames and products past int range give nullopt.
INSTANTIATE_TEST_SUITE_P (Mapping, FilmStripFrameTest, ::testing::Values (
    DisplayCase { 0.0f, 60, 0 },
    DisplayCase { 0.25f, 60, 15 },
    DisplayCase { 0.999f, 60, 59 },
    DisplayCase { 1.0f, 60, 59 },
    DisplayCase { 3.0f, 60, 59 },
    DisplayCase { -0.5f, 60, 0 },
    DisplayCase { -inf, 60, 0 },
    DisplayCase { 0.5f, 38, 19 },
    DisplayCase { 0.0f, 38, 0 },
    DisplayCase { 3.0e7f, 60, 59 },            // 1.8e9 still fits an int
    DisplayCase { 4.0e7f, 60, std::nullopt },  // 2.4e9 does not
    DisplayCase { inf, 60, std::nullopt },
    DisplayCase { nan, 60, std::nullopt },
    DisplayCase { 0.5f, 0, std::nullopt }));

struct StripFixture : ::testing::Test
{
    std::atomic<float> level { 0.0f };
    // The component reads the level through this pointer, at full opacity.
    FilmStripComponent strip { &level, 1.0f };

    void SetUp() override { strip.setBounds (0, 0, 40, 30); }
};

TEST_F (StripFixture, DrawsNothingAndRunsNoTimerBeforeAStripIsSet)
{
    level = 0.5f;
    // Without a strip no timer runs, so a changed level triggers no repaints.
    EXPECT_FALSE (strip.isTimerRunning());
    EXPECT_TRUE (testing::isBlank (testing::renderComponent (strip)));
}

TEST_F (StripFixture, StretchesTheSelectedFrameOverTheComponent)
{
    // A 10 x 10 numbered strip of 60 frames; setting it starts the timer.
    strip.setFilmStrip (testing::makeNumberedStrip (10, 10, 60), 60);
    EXPECT_TRUE (strip.isTimerRunning());

    level = 0.25f;
    const auto image = testing::renderComponent (strip);
    for (auto [x, y] : { std::pair { 2, 2 }, { 37, 2 }, { 2, 27 }, { 37, 27 } })  // just inside the softened edges
        EXPECT_EQ (testing::frameShownAt (image, x, y, 60), 15);
}

TEST_F (StripFixture, NotANumberSkipsOnePaintOnly)
{
    strip.setFilmStrip (testing::makeNumberedStrip (10, 10, 60), 60);
    level = nan;
    // NaN blanks this paint only; the next paint at 0.5 shows frame 30.
    EXPECT_TRUE (testing::isBlank (testing::renderComponent (strip)));
    level = 0.5f;
    EXPECT_EQ (testing::frameShownAt (testing::renderComponent (strip), 20, 15, 60), 30);
}

TEST_F (StripFixture, RowsLeftOverBelowTheLastFrameAreNeverShown)
{
    // 100 rows in 3 frames: frames of 33 rows, row 99 unused.
    juce::Image picture (juce::Image::ARGB, 4, 100, true);
    {
        juce::Graphics g (picture);
        for (int row = 0; row < 100; ++row)
        {
            g.setColour (testing::frameColour (row));
            g.fillRect (0, row, 4, 1);
        }
    }
    strip.setFilmStrip (picture, 3);
    strip.setBounds (0, 0, 4, 33);
    level = 1.0f;
    const auto image = testing::renderComponent (strip);
    // 100 rows in 3 frames give frames 33 rows high, and level 1.0 picks the last, rows 66 to 98.
    // Stretched over 33 pixels, its top shows row 66 and its bottom row 98, never row 99.
    EXPECT_EQ (testing::frameShownAt (image, 1, 0, 100), 66);
    EXPECT_EQ (testing::frameShownAt (image, 1, 32, 100), 98);
}

TEST (FilmStripComponent, AppliesItsOpacity)
{
    std::atomic<float> level { 0.0f };
    FilmStripComponent strip (&level, 0.5f);
    strip.setBounds (0, 0, 10, 10);
    strip.setFilmStrip (testing::makeNumberedStrip (10, 10, 2), 2);
    // Opacity 0.5 halves full alpha, to about 128.
    EXPECT_NEAR (testing::renderComponent (strip).getPixelAt (5, 5).getAlpha(), 128, 2);
}

TEST (MeterComponent, ShowsTheOutputLevelOfItsPairWithTheMeterStrip)
{
    std::atomic<float> levels[2] { 0.0f, 0.5f };
    MeterComponent meter (levels);
    meter.setBounds (0, 0, 128, 29);  // one strip pixel per unit

    const auto meterStrip = loadPicture (pictures::meterStrip);
    const auto frameImage = [&] (int frame)
    {
        // Meter frames are 128 x 29, the component's own size, so rendering needs no scaling.
        return meterStrip.getClippedImage ({ 0, frame * 29, 128, 29 }).createCopy().convertedToFormat (juce::Image::ARGB);
    };

    const auto half = testing::renderComponent (meter);
    // Level 0.5 selects frame 19, as 0.5 × 38 = 19 in the mapping above.
    EXPECT_TRUE (testing::imagesEqual (half, frameImage (19)));

    levels[0] = 1.0f;  // the first float of a pair is never shown
    EXPECT_TRUE (testing::imagesEqual (testing::renderComponent (meter), half));

    levels[1] = 0.0f;
    // Level 0 shows frame 0, the meter with no cells lit.
    EXPECT_TRUE (testing::imagesEqual (testing::renderComponent (meter), frameImage (0)));
}

} // namespace
} // namespace vellumor
