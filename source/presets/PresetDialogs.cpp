/*
 * Supplies the platform-backed answers to each preset question: native() fills the four slots with
 * lambdas that open a modal file chooser or a message box and turn the user's answer into a File
 * or a bool. The preset manager starts with this set, and setDialogs can replace it.
 */
#include "PresetDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellumor
{

PresetDialogs PresetDialogs::native()
{
    PresetDialogs dialogs;

    dialogs.chooseFileToSave = [] (const juce::File& suggestedFile, const juce::String& filePattern)
    {
        // The chosen name may still get the preset extension, so the question
        // about overwriting comes afterwards, about the final name.
        juce::FileChooser chooser ("Choose output file location...", suggestedFile, filePattern, true);
        // A cancelled chooser yields the empty File, which the save path takes as the end of the
        // save.
        return chooser.browseForFileToSave (false) ? chooser.getResult() : juce::File();
    };

    dialogs.chooseFileToOpen = [] (const juce::File& startFolder, const juce::String& filePattern)
    {
        juce::FileChooser chooser ("Choose preset...", startFolder, filePattern, true);
        return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
    };

    dialogs.confirmOverwrite = [] (const juce::File& existingFile)
    {
        // Modal: it returns true only when the user picks Overwrite.
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "File already exists",
                                                   "There's already a file called: " + existingFile.getFullPathName()
                                                       + "\n\nAre you sure you want to overwrite it?",
                                                   "Overwrite", "Cancel");
    };

    dialogs.reportFailure = [] (const juce::String& message)
    {
        // Asynchronous, so the failing operation returns without waiting for the user to close the
        // box.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Vellumor", message);
    };

    return dialogs;
}

} // namespace vellumor
