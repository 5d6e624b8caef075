// Renders the editor's pictures into resources/images, or draws a contact
// sheet of the committed pictures for a quick review.
//
//   VellumorArtworkGenerator generate <resources-dir>
//   VellumorArtworkGenerator check <resources-dir>     (fails unless the committed files match)
//   VellumorArtworkGenerator contact-sheet <resources-dir> <output.png>
//   VellumorArtworkGenerator preview <resources-dir> <output.png>

#include "ArtworkPainters.h"
#include "ArtworkStyle.h"
#include "../../source/editor/PictureTable.h"

#include <iostream>

namespace
{
using namespace vellumor;

// Picks a painter by comparing file names. Unknown names fall through to an empty image, which
// generate's size assertion flags in debug builds.
juce::Image paint (const pictures::PictureSpec& spec)
{
    using namespace artwork;
    // A linear sweep over 60 frames: frame 0 is -135 degrees, frame 59 is +135.
    const auto pointerSweep59 = [] (int frame) { return -135.0f + 270.0f * static_cast<float> (frame) / 59.0f; };
    // The same sweep centred on frame 29: frame 0 is -135, frame 29 is 0 (straight up), frame 58
    // is +135.
    const auto pointerSweep58 = [] (int frame) { return (static_cast<float> (frame) - 29.0f) * 270.0f / 58.0f; };
    // Fixed 27 degree steps from straight up: frame 0 is 0 and frame 5 is 135, the same six
    // positions the background's ATTACK and RELEASE scales mark.
    const auto sixPositions = [] (int frame) { return 27.0f * static_cast<float> (frame); };

    // Copying into std::string makes the == below compare characters, not pointers.
    const std::string name = spec.fileName;
    if (name == pictures::background.fileName)         return paintBackground();
    if (name == pictures::gainReductionStrip.fileName) return paintGainReductionStrip();
    if (name == pictures::autoGainToggle.fileName)     return paintLampToggle (palette::amber);
    if (name == pictures::ultraToggle.fileName)        return paintLampToggle (juce::Colour (0xffff5530));
    if (name == pictures::powerSwitch.fileName)        return paintPowerSwitch();
    if (name == pictures::saveIcon.fileName)           return paintIcon (Icon::save);
    if (name == pictures::deleteIcon.fileName)         return paintIcon (Icon::remove);
    if (name == pictures::previousIcon.fileName)       return paintIcon (Icon::previous);
    if (name == pictures::nextIcon.fileName)           return paintIcon (Icon::next);
    if (name == pictures::driveKnob.fileName)          return paintKnobStrip (spec.width, spec.frameHeight(), spec.frames, 92.0f, pointerSweep59);
    if (name == pictures::outputKnob.fileName)         return paintKnobStrip (spec.width, spec.frameHeight(), spec.frames, 96.0f, pointerSweep58);
    if (name == pictures::ratioKnob.fileName)          return paintKnobStrip (spec.width, spec.frameHeight(), spec.frames, 88.0f, sixPositions);
    if (name == pictures::decayKnob.fileName)          return paintKnobStrip (spec.width, spec.frameHeight(), spec.frames, 84.0f, sixPositions);
    if (name == pictures::mixKnob.fileName)            return paintKnobStrip (spec.width, spec.frameHeight(), spec.frames, 86.0f, pointerSweep59);
    if (name == pictures::trimKnob.fileName)           return paintTrimRingStrip();
    if (name == pictures::lowPassKnob.fileName)        return paintSweepRingStrip (true);
    if (name == pictures::highPassKnob.fileName)       return paintSweepRingStrip (false);
    if (name == pictures::meterStrip.fileName)         return paintLevelBarStrip();
    return {};
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream appends to an existing file, so deleting first makes the PNG replace
    // the old contents.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

bool loadFont (const juce::File& resources)
{
    juce::MemoryBlock data;
    // The font comes from the resources directory, so rendering does not depend on the fonts
    // installed on the machine.
    if (! resources.getChildFile ("fonts").getChildFile (pictures::presetFontFileName).loadFileAsData (data))
        return false;
    // Installs the shared typeface that labelFont uses for every label drawn after this.
    artwork::setTypeface (juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()));
    return true;
}

// Encodes in memory so that check mode can compare bytes without touching the committed file.
juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

// Renders every picture; writes it, or only compares it with the file there.
int generate (const juce::File& resources, bool checkOnly)
{
    // Without the display font, text would render differently, so the tool stops before painting
    // anything.
    if (! loadFont (resources))
    {
        std::cerr << "cannot read the display font under " << resources.getFullPathName() << "\n";
        return 1;
    }
    const auto images = resources.getChildFile ("images");
    images.createDirectory();
    int failures = 0;
    for (const auto& spec : pictures::all)
    {
        const auto image = paint (spec);
        // Each painter must return exactly the size the picture table declares.
        jassert (image.getWidth() == spec.width && image.getHeight() == spec.height);
        const auto png = encodePng (image);
        const auto file = images.getChildFile (spec.fileName);
        if (checkOnly)
        {
            juce::MemoryBlock committed;
            // A missing or unreadable file counts as differing. Since matching is byte for byte,
            // check passes only if painting and PNG encoding are fully deterministic.
            const bool same = file.loadFileAsData (committed) && committed == png;
            std::cout << spec.fileName << (same ? ": matches\n" : ": DIFFERS from the rendering\n");
            // Check mode keeps going after a mismatch, so one run reports every differing file.
            failures += same ? 0 : 1;
        }
        else if (! file.replaceWithData (png.getData(), png.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            // A write failure aborts at once, whereas check mismatches are only counted.
            return 1;
        }
        else
        {
            std::cout << spec.fileName << ": " << png.getSize() << " bytes\n";
        }
    }
    // Exit 0 only when no file differed.
    return failures == 0 ? 0 : 1;
}

// Frames 0, middle and last of every picture, side by side on one sheet.
int contactSheet (const juce::File& resources, const juce::File& output)
{
    constexpr int cell = 300;
    constexpr int columns = 3;
    // One row per picture, three cells across.
    const int rows = static_cast<int> (std::size (pictures::all));
    juce::Image sheet (juce::Image::RGB, cell * columns, cell * rows, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff2d2e31));

    int row = 0;
    for (const auto& spec : pictures::all)
    {
        const auto picture = juce::ImageFileFormat::loadFrom (resources.getChildFile ("images").getChildFile (spec.fileName));
        // First, middle and last frame. For 60 frames these are 0, 30 and 59; for a single-frame
        // picture all three are frame 0.
        const int frames[] { 0, spec.frames / 2, spec.frames - 1 };
        for (int column = 0; column < columns; ++column)
        {
            auto area = juce::Rectangle<int> (column * cell, row * cell, cell, cell).reduced (8);
            // Cuts one frame out of the vertical strip using the spec's frame height.
            const auto frame = picture.getClippedImage ({ 0, frames[column] * spec.frameHeight(), spec.width, spec.frameHeight() });
            // Leaves 20 pixels at the bottom of the cell for the 18-pixel caption drawn below.
            g.drawImageWithin (frame, area.getX(), area.getY(), area.getWidth(), area.getHeight() - 20, juce::RectanglePlacement::centred);
            g.setColour (juce::Colours::white);
            g.setFont (14.0f);
            g.drawText (juce::String (spec.fileName) + " frame " + juce::String (frames[column]),
                        area.removeFromBottom (18), juce::Justification::centred);
        }
        ++row;
    }
    return writePng (sheet, output) ? 0 : 1;
}
// The whole panel as the editor lays it out, every control at its default.
int preview (const juce::File& resources, const juce::File& output)
{
    // One control on the panel: which strip, where it sits in the background's design pixels, and
    // which frame to show.
    struct Placement
    {
        const pictures::PictureSpec& picture;
        juce::Rectangle<int> bounds;
        int frame;
        bool topHalfOnly;
    };
    // The frame chosen for each control is what the panel shows, e.g. frame 29 of outputKnob is
    // its centred pointer, matching pointerSweep58.
    const Placement placements[] {
        { pictures::driveKnob, { 913, 406, 209, 209 }, 0, false },
        { pictures::outputKnob, { 1223, 404, 235, 220 }, 29, false },
        { pictures::ratioKnob, { 1549, 415, 206, 206 }, 3, false },
        { pictures::decayKnob, { 1868, 419, 199, 196 }, 3, false },
        { pictures::trimKnob, { 1866, 51, 75, 75 }, 0, false },
        { pictures::trimKnob, { 1979, 51, 75, 75 }, 96, false },
        { pictures::mixKnob, { 2251, 411, 209, 199 }, 59, false },
        { pictures::lowPassKnob, { 2281, 51, 75, 75 }, 58, false },
        { pictures::highPassKnob, { 2173, 51, 75, 75 }, 0, false },
        { pictures::gainReductionStrip, { 417, 322, 406, 295 }, 40, false },
        { pictures::meterStrip, { 53, 41, 256, 58 }, 24, false },
        { pictures::meterStrip, { 53, 81, 256, 58 }, 27, false },
        { pictures::saveIcon, { 1624, 39, 100, 200 }, 0, true },
        { pictures::deleteIcon, { 1716, 39, 100, 200 }, 0, true },
        { pictures::previousIcon, { 1436, 44, 90, 180 }, 0, true },
        { pictures::nextIcon, { 1499, 44, 90, 180 }, 1, true },
        { pictures::autoGainToggle, { 1137, 231, 99, 101 }, 1, false },
        { pictures::ultraToggle, { 1543, 231, 99, 101 }, 0, false },
        { pictures::powerSwitch, { 240, 479, 86, 138 }, 1, false },
    };

    const auto images = resources.getChildFile ("images");
    // paintBackground makes an RGB image; it is converted to ARGB before the strips are drawn over
    // it.
    auto panel = juce::ImageFileFormat::loadFrom (images.getChildFile (pictures::background.fileName))
                     .convertedToFormat (juce::Image::ARGB);
    juce::Graphics g (panel);
    for (const auto& placed : placements)
    {
        const auto strip = juce::ImageFileFormat::loadFrom (images.getChildFile (placed.picture.fileName));
        auto area = placed.bounds;
        // These icons draw into only the top half of their bounds, e.g. 100 by 200 becomes 100 by
        // 100.
        if (placed.topHalfOnly)
            area = area.removeFromTop (area.getHeight() / 2);
        const int frameHeight = placed.picture.frameHeight();
        // Scales the chosen frame of the strip into the placement's bounds.
        g.drawImage (strip, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                     0, placed.frame * frameHeight, placed.picture.width, frameHeight);
    }
    return writePng (panel, output) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // Initialises JUCE's GUI side for the whole run, which font and image work relies on.
    juce::ScopedJuceInitialiser_GUI framework;
    // Skips the program name.
    const juce::StringArray args (argv + 1, argc - 1);
    if (args.size() == 2 && (args[0] == "generate" || args[0] == "check"))
        return generate (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]), args[0] == "check");
    if (args.size() == 3 && args[0] == "contact-sheet")
        return contactSheet (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]),
                             juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));
    if (args.size() == 3 && args[0] == "preview")
        return preview (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]),
                        juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));
    std::cerr << "usage: VellumorArtworkGenerator generate|check <resources-dir>\n"
                 "       VellumorArtworkGenerator contact-sheet <resources-dir> <output.png>\n"
                 "       VellumorArtworkGenerator preview <resources-dir> <output.png>\n";
    // Exit code 2 marks wrong usage, apart from the 1 of a failed run.
    return 2;
}
