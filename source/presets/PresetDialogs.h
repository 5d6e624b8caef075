#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vellumor
{

// The two file questions a preset operation may ask the user. Each returns
// the chosen file, or the empty File when the user cancels. Keeping them
// replaceable lets everything after the question run without a display.
struct PresetDialogs
{
    std::function<juce::File (const juce::File& suggestedFile, const juce::String& filePattern)> chooseFileToSave;
    std::function<juce::File (const juce::File& startFolder, const juce::String& filePattern)> chooseFileToOpen;

    // The platform's modal save and open dialogs.
    static PresetDialogs native();
};

} // namespace vellumor
