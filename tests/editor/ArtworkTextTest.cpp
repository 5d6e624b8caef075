/*
 * Checks that the label font draws capitals with the asked number of pixel rows. It checks this at
 * design size and again after the downscaling the editor gives its background. At the default
 * scale of 0.4, each of the three capital sizes must still keep at least 7 rows.
 */
#include "editor/EmbeddedArtwork.h"

#include <artwork/ArtworkStyle.h>

#include <gtest/gtest.h>

namespace vellumor
{
namespace
{
// Rows in which some pixel is at least half covered.
int inkedRows (const juce::Image& image)
{
    int rows = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool inked = false;
        // The scan stops at the first pixel with alpha 128 or more, so each row counts once
        // however many of its pixels are inked.
        for (int x = 0; x < image.getWidth() && ! inked; ++x)
            inked = image.getPixelAt (x, y).getAlpha() >= 128;
        rows += inked ? 1 : 0;
    }
    return rows;
}

// Capitals drawn at design size, then shown at the given scale the way the
// editor shows its background.
int capitalRowsOnScreen (float capitalHeight, float scale)
{
    // A transparent 300 x 120 canvas, wide enough for the word at any of the tested capital
    // heights.
    juce::Image design (juce::Image::ARGB, 300, 120, true);
    {
        juce::Graphics g (design);
        g.setColour (juce::Colours::white);
        g.setFont (artwork::labelFont (capitalHeight));
        g.drawText ("HEXT", design.getBounds(), juce::Justification::centred, false);
    }
    // The design image is drawn into a smaller one of the scaled size, e.g. scale 0.4 gives 120 x
    // 48, so smoothing decides which rows end up half covered.
    const int width = juce::roundToInt (300.0f * scale), height = juce::roundToInt (120.0f * scale);
    juce::Image screen (juce::Image::ARGB, width, height, true);
    juce::Graphics g (screen);
    g.drawImage (design, 0, 0, width, height, 0, 0, 300, 120);
    return inkedRows (screen);
}

TEST (ArtworkText, CapitalsTakeTheAskedHeightAndStayLegibleAtTheDefaultScale)
{
    // Gives the artwork the embedded preset typeface, so the rows measured are those of that face
    // and not of a system fallback.
    artwork::setTypeface (createPresetFont().getTypefacePtr());
    constexpr float defaultScale = 0.4f;
    for (float capitals : { artwork::capitals::legend, artwork::capitals::title, artwork::capitals::logo })
    {
        SCOPED_TRACE (capitals);
        EXPECT_NEAR (capitalRowsOnScreen (capitals, 1.0f), capitals, 1.0);
        EXPECT_NEAR (capitalRowsOnScreen (capitals, defaultScale), capitals * defaultScale, 1.0);
        EXPECT_GE (capitalRowsOnScreen (capitals, defaultScale), 7);
    }
}

} // namespace
} // namespace vellumor
