#pragma once

#include "PresetDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vellumor
{

class PresetBox;

// Keeps the plug-in's presets as files in one folder. A preset file holds
// exactly the processor's state bytes, so presets and the host's state chunk
// are interchangeable. The current preset's name and modified flag live on the
// root of the state tree, so the host's project carries them too.
// Runs on the message thread only.
class ProcessorPresetManager
{
public:
    ProcessorPresetManager (juce::AudioProcessor& processor,
                            juce::AudioProcessorValueTreeState& valueTreeState,
                            const juce::File& presetDirectory,
                            const juce::String& fileExtension);

    // Saves the current state; the empty File asks the user where.
    // listenerToExclude is not told about the two preset properties changing.
    void savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file);

    // Loads a preset; a missing file asks the user which. box, when given,
    // is re-bound to the state tree afterwards.
    void loadPreset (juce::File file, PresetBox* box);

    const juce::File& getPresetDirectory() const noexcept { return presetDirectory; }
    const juce::String& getFileExtension() const noexcept { return fileExtension; }
    const juce::Array<juce::File>& getPresets() const noexcept { return presets; }

    void setDialogs (PresetDialogs newDialogs) { dialogs = std::move (newDialogs); }

private:
    friend class PresetBox;

    void createDefaultPreset();
    void setPresetProperties (juce::ValueTree::Listener* listenerToExclude, const juce::String& name);
    // The file the user chose, with the preset extension, or the empty File.
    juce::File askForFileToSave() const;

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    const juce::Identifier presetModifiedId { "Preset_Has_Been_Modified" };
    const juce::Identifier currentPresetId { "Current_Selected_Preset" };
    juce::Array<juce::File> presets;
    juce::File presetDirectory;
    juce::String fileExtension;
    PresetDialogs dialogs = PresetDialogs::native();

    JUCE_DECLARE_NON_COPYABLE (ProcessorPresetManager)
};

} // namespace vellumor
