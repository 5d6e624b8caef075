/*
 * Checks the embedded picture set. All 18 pictures decode to their declared size, frame count and
 * alpha. Decoded pictures are shared through the image cache. The frames of each strip show what
 * their order promises: rings that light up, meter cells that grow, and toggles that change.
 * frameOf cuts one frame as a horizontal band of a picture, and tests compare frames pixel by
 * pixel or by where lit pixels lie, with no stored reference images.
 */
#include "RenderHelpers.h"

#include "editor/EmbeddedArtwork.h"

#include <gtest/gtest.h>

namespace vellumor
{
namespace
{
juce::Image frameOf (const pictures::PictureSpec& spec, int frame)
{
    // Frame n covers rows n × frameHeight up to (n + 1) × frameHeight. The copy is converted to
    // ARGB, so frames of pictures with and without alpha compare the same way.
    return loadPicture (spec).getClippedImage ({ 0, frame * spec.frameHeight(), spec.width, spec.frameHeight() })
        .createCopy().convertedToFormat (juce::Image::ARGB);
}

// Bright and close to opaque, so dim ring segments and soft edges count as unlit.
bool isLit (juce::Colour pixel) { return pixel.getBrightness() > 0.8f && pixel.getAlpha() > 200; }

TEST (EmbeddedArtwork, EveryPictureDecodesToItsSizeFramesAndFormat)
{
    EXPECT_EQ (std::size (pictures::all), 18u);
    for (const auto& spec : pictures::all)
    {
        SCOPED_TRACE (spec.fileName);
        const auto picture = loadPicture (spec);
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), spec.width);
        EXPECT_EQ (picture.getHeight(), spec.height);
        // The frame count must divide the height, or rows would be left over below the last frame.
        EXPECT_EQ (spec.height % spec.frames, 0);
        EXPECT_EQ (picture.hasAlphaChannel(), spec.hasAlpha);
    }
}

TEST (EmbeddedArtwork, ImageCacheSharesOneDecodedPicture)
{
    // Equal pixel data pointers show that the second load returned the cached decode rather than
    // decoding again.
    EXPECT_EQ (loadPicture (pictures::trimKnob).getPixelData(), loadPicture (pictures::trimKnob).getPixelData());
}

TEST (EmbeddedArtwork, StripsHaveTransparentSurroundingsAndDistinctFrames)
{
    for (const auto& spec : pictures::all)
    {
        // Opaque pictures are skipped, as they have no transparent surroundings to check.
        if (! spec.hasAlpha)
            continue;
        SCOPED_TRACE (spec.fileName);
        const auto first = frameOf (spec, 0);
        // The top-left pixel of the first frame must be fully transparent.
        EXPECT_EQ (first.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_FALSE (testing::imagesEqual (first, frameOf (spec, spec.frames - 1)));
    }
}

TEST (EmbeddedArtwork, RingFramesFollowTheirOrder)
{
    // Trim ring: 0 and 65 unlit, 64 the left half, 129 the right half.
    const auto& trim = pictures::trimKnob;
    EXPECT_TRUE (testing::imagesEqual (frameOf (trim, 0), frameOf (trim, 65)));
    // (6, 32) is sampled as the left side of the ring and (58, 32) as the right.
    EXPECT_TRUE (isLit (frameOf (trim, 64).getPixelAt (6, 32)));
    EXPECT_FALSE (isLit (frameOf (trim, 64).getPixelAt (58, 32)));
    EXPECT_TRUE (isLit (frameOf (trim, 129).getPixelAt (58, 32)));
    EXPECT_FALSE (isLit (frameOf (trim, 129).getPixelAt (6, 32)));
    EXPECT_FALSE (isLit (frameOf (trim, 0).getPixelAt (6, 32)));

    // High pass grows from the lower left; low pass shrinks towards the lower right.
    const juce::Point<int> lowerLeft { 10, 45 }, lowerRight { 54, 45 };
    EXPECT_FALSE (isLit (frameOf (pictures::highPassKnob, 0).getPixelAt (lowerLeft.x, lowerLeft.y)));
    EXPECT_TRUE (isLit (frameOf (pictures::highPassKnob, 59).getPixelAt (lowerRight.x, lowerRight.y)));
    EXPECT_TRUE (isLit (frameOf (pictures::lowPassKnob, 0).getPixelAt (lowerLeft.x, lowerLeft.y)));
    EXPECT_FALSE (isLit (frameOf (pictures::lowPassKnob, 30).getPixelAt (lowerLeft.x, lowerLeft.y)));
    EXPECT_TRUE (isLit (frameOf (pictures::lowPassKnob, 30).getPixelAt (lowerRight.x, lowerRight.y)));
    EXPECT_FALSE (isLit (frameOf (pictures::lowPassKnob, 59).getPixelAt (lowerRight.x, lowerRight.y)));
}

TEST (EmbeddedArtwork, MeterFramesShareOneBarAndLightUpInOrder)
{
    const auto& meter = pictures::meterStrip;
    // Records which pixels are fully opaque; equal masks across frames mean the bar's shape never
    // moves, only its colours change.
    const auto opaqueMask = [] (const juce::Image& frame)
    {
        juce::Array<bool> mask;
        for (int y = 0; y < frame.getHeight(); ++y)
            for (int x = 0; x < frame.getWidth(); ++x)
                mask.add (frame.getPixelAt (x, y).getAlpha() == 255);
        return mask;
    };
    const auto barArea = opaqueMask (frameOf (meter, 0));
    for (int frame = 1; frame < meter.frames; ++frame)
        EXPECT_EQ (opaqueMask (frameOf (meter, frame)), barArea) << "frame " << frame;

    // Lit cells grow with the frame up to 32; the white end cell shows from 34 on.
    const auto litWidth = [&] (int frame)
    {
        const auto image = frameOf (meter, frame);
        int lit = 0;
        // Counts pixels brighter than 0.6 along row 14 in the first 115 columns, which leaves out
        // the end cell at column 121.
        for (int x = 0; x < 115; ++x)
            lit += image.getPixelAt (x, 14).getBrightness() > 0.6f ? 1 : 0;
        return lit;
    };
    EXPECT_EQ (litWidth (0), 0);
    for (int frame = 1; frame <= 32; ++frame)
        EXPECT_GT (litWidth (frame), litWidth (frame - 1)) << "frame " << frame;

    const auto endCell = [&] (int frame) { return frameOf (meter, frame).getPixelAt (121, 14); };
    // The end cell is not yet white at frame 33.
    EXPECT_NE (endCell (33), juce::Colours::white);
    for (int frame = 34; frame < 38; ++frame)
        EXPECT_EQ (endCell (frame), juce::Colours::white) << "frame " << frame;
}

TEST (EmbeddedArtwork, TwoFramePicturesDifferBetweenFrames)
{
    for (const auto* spec : { &pictures::autoGainToggle, &pictures::ultraToggle, &pictures::powerSwitch,
                              &pictures::saveIcon, &pictures::deleteIcon, &pictures::previousIcon, &pictures::nextIcon })
    {
        // Each of these pictures has exactly two frames, which must differ.
        EXPECT_EQ (spec->frames, 2);
        EXPECT_FALSE (testing::imagesEqual (frameOf (*spec, 0), frameOf (*spec, 1))) << spec->fileName;
    }
}

TEST (EmbeddedArtwork, PresetFontIsTheEmbeddedFace)
{
    const auto font = createPresetFont();
    // The font is the embedded face at a height of 14, not a system fallback.
    EXPECT_EQ (font.getTypefaceName(), "Manrope");
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
}

} // namespace
} // namespace vellumor
