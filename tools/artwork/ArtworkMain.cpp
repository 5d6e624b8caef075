// Renders the editor's pictures into resources/images, or draws a contact
// sheet of the committed pictures for a quick review.
//
//   VellumorArtworkGenerator generate <resources-dir>
//   VellumorArtworkGenerator contact-sheet <resources-dir> <output.png>

#include "ArtworkPainters.h"
#include "ArtworkStyle.h"
#include "../../source/editor/PictureTable.h"

#include <iostream>

namespace
{
using namespace vellumor;

juce::Image paint (const pictures::PictureSpec& spec)
{
    using namespace artwork;
    const auto pointerSweep59 = [] (int frame) { return -135.0f + 270.0f * static_cast<float> (frame) / 59.0f; };
    const auto pointerSweep58 = [] (int frame) { return (static_cast<float> (frame) - 29.0f) * 270.0f / 58.0f; };
    const auto sixPositions = [] (int frame) { return 27.0f * static_cast<float> (frame); };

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
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

bool loadFont (const juce::File& resources)
{
    juce::MemoryBlock data;
    if (! resources.getChildFile ("fonts").getChildFile (pictures::presetFontFileName).loadFileAsData (data))
        return false;
    artwork::setTypeface (juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()));
    return true;
}

int generate (const juce::File& resources)
{
    if (! loadFont (resources))
    {
        std::cerr << "cannot read the display font under " << resources.getFullPathName() << "\n";
        return 1;
    }
    const auto images = resources.getChildFile ("images");
    images.createDirectory();
    for (const auto& spec : pictures::all)
    {
        const auto image = paint (spec);
        jassert (image.getWidth() == spec.width && image.getHeight() == spec.height);
        const auto file = images.getChildFile (spec.fileName);
        if (! writePng (image, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << spec.fileName << ": " << file.getSize() << " bytes\n";
    }
    return 0;
}

// Frames 0, middle and last of every picture, side by side on one sheet.
int contactSheet (const juce::File& resources, const juce::File& output)
{
    constexpr int cell = 300;
    constexpr int columns = 3;
    const int rows = static_cast<int> (std::size (pictures::all));
    juce::Image sheet (juce::Image::RGB, cell * columns, cell * rows, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff2d2e31));

    int row = 0;
    for (const auto& spec : pictures::all)
    {
        const auto picture = juce::ImageFileFormat::loadFrom (resources.getChildFile ("images").getChildFile (spec.fileName));
        const int frames[] { 0, spec.frames / 2, spec.frames - 1 };
        for (int column = 0; column < columns; ++column)
        {
            auto area = juce::Rectangle<int> (column * cell, row * cell, cell, cell).reduced (8);
            const auto frame = picture.getClippedImage ({ 0, frames[column] * spec.frameHeight(), spec.width, spec.frameHeight() });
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
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::StringArray args (argv + 1, argc - 1);
    if (args.size() == 2 && args[0] == "generate")
        return generate (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
    if (args.size() == 3 && args[0] == "contact-sheet")
        return contactSheet (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]),
                             juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));
    std::cerr << "usage: VellumorArtworkGenerator generate <resources-dir>\n"
                 "       VellumorArtworkGenerator contact-sheet <resources-dir> <output.png>\n";
    return 2;
}
