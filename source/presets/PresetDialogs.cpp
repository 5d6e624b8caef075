#include "PresetDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellumor
{

PresetDialogs PresetDialogs::native()
{
    PresetDialogs dialogs;

    dialogs.chooseFileToSave = [] (const juce::File& suggestedFile, const juce::String& filePattern)
    {
        juce::FileChooser chooser ("Choose output file location...", suggestedFile, filePattern, true);
        return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
    };

    dialogs.chooseFileToOpen = [] (const juce::File& startFolder, const juce::String& filePattern)
    {
        juce::FileChooser chooser ("Choose preset...", startFolder, filePattern, true);
        return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
    };

    return dialogs;
}

} // namespace vellumor
