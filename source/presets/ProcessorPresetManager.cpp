#include "ProcessorPresetManager.h"

#include "PresetBox.h"

#include <limits>

namespace vellumor
{

namespace
{
constexpr int streamBufferSize = 16384;

// The new bytes go to a temporary file beside the target, which replaces the
// target only once they are all written: a save that fails leaves the old
// preset intact. The temporary name does not end in the preset extension, so
// one left behind by a crash never shows up as a preset.
bool replaceFileContent (const juce::File& target, const juce::MemoryBlock& data)
{
    if (target.isDirectory())
        return false;

    const auto temporaryName = target.getFileName() + "_temp" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    juce::TemporaryFile temporary (target, target.getSiblingFile (temporaryName + ".tmp"));

    {
        juce::FileOutputStream stream (temporary.getFile(), streamBufferSize);
        if (! stream.openedOk())
            return false;

        if (! data.isEmpty() && ! stream.write (data.getData(), data.getSize()))
            return false;

        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }

    // A short write (a full disk, a size limit) is not reported as an error
    // by the stream: only a file holding every byte may replace the preset.
    const auto written = temporary.getFile().getSize();
    if (written < 0 || static_cast<std::size_t> (written) != data.getSize())
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& processorToUse,
                                                juce::AudioProcessorValueTreeState& stateToUse,
                                                const juce::File& directory,
                                                const juce::String& extension)
    : processor (processorToUse),
      valueTreeState (stateToUse),
      presetDirectory (directory),
      fileExtension (extension)
{
    if (! presetDirectory.exists())
        presetDirectory.createDirectory();

    setPresetProperties (nullptr, "Default");
    createDefaultPreset();
}

void ProcessorPresetManager::createDefaultPreset()
{
    const auto defaultPreset = presetDirectory.getChildFile ("Default" + fileExtension);
    if (! defaultPreset.existsAsFile())
        savePreset (nullptr, defaultPreset);
}

void ProcessorPresetManager::savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file)
{
    if (file == juce::File())
    {
        file = askForFileToSave();

        // A cancelled dialog, or a declined overwrite, ends the save with the
        // state as it was.
        if (file == juce::File())
            return;
    }

    // Parameter values the tree has not taken yet go in before the mark is
    // cleared: taken in by the capture, they would mark the new preset modified.
    valueTreeState.copyState();

    // Both properties are set before the capture, so the file records its own name.
    setPresetProperties (listenerToExclude, file.getFileNameWithoutExtension());

    juce::MemoryBlock data;
    processor.getStateInformation (data);
    replaceFileContent (file, data);
}

juce::File ProcessorPresetManager::askForFileToSave() const
{
    const auto suggested = presetDirectory.getNonexistentChildFile ("New Preset", fileExtension, true);
    auto file = dialogs.chooseFileToSave (suggested, "*" + fileExtension);
    if (file == juce::File())
        return {};

    // Save dialogs on Linux keep a name typed without the extension, and the
    // preset box lists only files that have it. The extension is added to
    // the whole name, so a dot the user typed stays part of it.
    if (! file.hasFileExtension (fileExtension))
        file = file.getSiblingFile (file.getFileName() + fileExtension);

    if (file.existsAsFile() && ! dialogs.confirmOverwrite (file))
        return {};
    return file;
}

void ProcessorPresetManager::setPresetProperties (juce::ValueTree::Listener* listenerToExclude, const juce::String& name)
{
    // With no listener to exclude, every listener of the tree is told.
    auto& state = valueTreeState.state;
    state.setPropertyExcludingListener (listenerToExclude, currentPresetId, name, nullptr);
    state.setPropertyExcludingListener (listenerToExclude, presetModifiedId, false, nullptr);
}

void ProcessorPresetManager::loadPreset (juce::File file, PresetBox* box)
{
    if (! file.exists())
        file = dialogs.chooseFileToOpen (presetDirectory, "*" + fileExtension);

    // A folder is not a preset, even where the platform lets a stream open one.
    if (! file.existsAsFile())
        return;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return;

    // The state call takes an int size: a larger file cannot be a preset.
    if (stream.getTotalLength() > std::numeric_limits<int>::max())
        return;

    juce::MemoryBlock data;
    stream.readIntoMemoryBlock (data);
    processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));

    // An accepted load replaced the tree object; the box must follow it.
    if (box != nullptr)
        box->refreshValues();
}

} // namespace vellumor
