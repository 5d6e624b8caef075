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
    // listenerToExclude is not told about the two preset properties changing;
    // it is used only after the dialog, so it must outlive that (the preset
    // box asks first, then saves). True once the file holds the state, and
    // every other box then shows it; a save that fails tells the user and
    // leaves the preset's name and flag as they were.
    //
    // Every dialog runs a message loop, in which the host may close the
    // editor or delete the processor, and this manager with it: what runs
    // after a dialog touches only what still exists.
    bool savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file);

    // Loads a preset; a missing file asks the user which. box, when given
    // and still there, is re-bound to the state tree afterwards, and every
    // other box shows the preset loaded. True when the state was replaced; a
    // file that cannot be loaded tells the user.
    bool loadPreset (juce::File file, PresetBox* box);

    // The entry of the listed presets that holds the current preset, or -1.
    // The file last loaded or saved here counts while the state is still the
    // one it went into or came from, under the same name; otherwise the name
    // decides, and only when a single listed file bears it.
    int findCurrentPresetIndex() const;

    const juce::File& getPresetDirectory() const noexcept { return presetDirectory; }
    const juce::String& getFileExtension() const noexcept { return fileExtension; }
    const juce::Array<juce::File>& getPresets() const noexcept { return presets; }

    void setDialogs (PresetDialogs newDialogs) { dialogs = std::move (newDialogs); }

private:
    friend class PresetBox;

    void createDefaultPreset();
    bool writePreset (juce::ValueTree::Listener* listenerToExclude, const juce::File& file);
    void setPresetProperties (juce::ValueTree::Listener* listenerToExclude, const juce::var& name, const juce::var& modified);
    // The file the user chose, with the preset extension, or the empty File
    // (also when this manager was deleted while a dialog was up).
    juce::File askForFileToSave();
    bool readState (const juce::File& file);
    void rememberCurrentPresetFile (const juce::File& file);
    // Every box but the one that started a save or load rebuilds its list:
    // that one may be gone, and another opened while a dialog was up.
    void showInOtherBoxes (const juce::ValueTree::Listener* boxThatStartedIt);
    int countPresetsNamed (const juce::String& name) const;
    void reportFailure (const juce::String& message) const;

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    const juce::Identifier presetModifiedId { "Preset_Has_Been_Modified" };
    const juce::Identifier currentPresetId { "Current_Selected_Preset" };
    juce::Array<juce::File> presets;
    juce::File presetDirectory;
    juce::String fileExtension;
    PresetDialogs dialogs = PresetDialogs::native();

    // The stored state names a preset only by its name, which files in two
    // folders may share: the file is known only while the tree it went into
    // or came from is still the state, under the name it had then.
    juce::File currentPresetFile;
    juce::ValueTree currentPresetTree;
    juce::String currentPresetName;

    // The boxes showing this manager's presets, each while it exists.
    juce::Array<PresetBox*> boxes;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorPresetManager)
    JUCE_DECLARE_NON_COPYABLE (ProcessorPresetManager)
};

} // namespace vellumor
