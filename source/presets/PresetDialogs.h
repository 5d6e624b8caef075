#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vellumor
{

// The questions a preset operation may ask the user, and what it tells the
// user when it fails. The two file questions return the chosen file, or the
// empty File when the user cancels. Keeping them replaceable lets everything
// after a question run without a display.
struct PresetDialogs
{
    std::function<juce::File (const juce::File& suggestedFile, const juce::String& filePattern)> chooseFileToSave;
    std::function<juce::File (const juce::File& startFolder, const juce::String& filePattern)> chooseFileToOpen;
    // Asked before a save replaces a file; true lets it.
    std::function<bool (const juce::File& existingFile)> confirmOverwrite;
    // A save, load or delete that did not happen: the user must not take it for done.
    std::function<void (const juce::String& message)> reportFailure;

    // The platform's modal save and open dialogs, and a message box.
    static PresetDialogs native();
};

} // namespace vellumor
