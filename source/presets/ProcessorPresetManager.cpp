#include "ProcessorPresetManager.h"

#include "FilePaths.h"
#include "PresetBox.h"

#include <filesystem>
#include <limits>

namespace vellumor
{

namespace
{
constexpr int streamBufferSize = 16384;
// As many links as the system follows in one path before it gives up.
constexpr int maximumLinkHops = 40;

// The folder a path lies in, as the system finds it: through every link and
// "..", or the empty path where there is no such folder.
std::filesystem::path realFolderOf (const std::filesystem::path& path)
{
    std::error_code error;
    auto folder = std::filesystem::canonical (path.parent_path(), error);
    return error ? std::filesystem::path() : folder;
}

// Saving over a link to a shared preset updates the shared file and keeps
// the link a link. The file written is the one the system resolves the link
// to: a relative link is read from the folder the link really lies in, not
// from the path it was reached by. The invalid File where that leads to no
// folder, or where a link is still left after as many hops as the system
// takes (a loop, or too long a chain): the system opens no file there, and
// writing beside the last link would replace it.
juce::File followLinks (const juce::File& file)
{
    auto path = pathOf (file);
    std::error_code error;
    for (int hop = 0; std::filesystem::is_symlink (path, error); ++hop)
    {
        if (hop == maximumLinkHops)
            return {};
        const auto target = std::filesystem::read_symlink (path, error);
        const auto folder = realFolderOf (path);
        if (error || folder.empty())
            return {};
        // An absolute target replaces the folder.
        path = folder / target;
    }

    const auto folder = realFolderOf (path);
    const auto name = path.filename();
    if (folder.empty() || name.empty() || name == "." || name == "..")
        return {};
    return juce::File (pathNameOf (folder / name));
}

// Asks through a copy of the question, with copies of its arguments: the
// dialog's message loop may delete the processor, and this manager's
// dialogs with it, while the question is still being asked.
template <typename Question, typename... Arguments>
auto ask (const Question& question, Arguments... arguments)
{
    const auto copy = question;
    return copy (arguments...);
}

// A free name beside the target that takes no more room than the target's
// own, so any name the disk takes for a preset it takes for the temporary
// file too. Hidden, and never ending in the preset extension: one left
// behind by a crash never shows up as a preset.
juce::File temporaryFileBeside (const juce::File& target)
{
    const auto nameBytes = static_cast<int> (target.getFileName().getNumBytesAsUTF8());
    const auto hexDigits = juce::jlimit (1, 15, nameBytes - 1);
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto random = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16);
        const auto candidate = target.getSiblingFile ("." + random.substring (0, hexDigits));
        if (! candidate.exists() && ! candidate.isSymbolicLink())
            return candidate;
    }
    return {};
}

// The new bytes go to a temporary file beside the target, which replaces the
// target only once they are all written: a save that fails leaves the old
// preset intact.
bool replaceFileContent (const juce::File& file, const juce::MemoryBlock& data)
{
    const auto target = followLinks (file);
    if (target == juce::File() || target.isDirectory())
        return false;

    const auto temporaryFile = temporaryFileBeside (target);
    if (temporaryFile == juce::File())
        return false;
    juce::TemporaryFile temporary (target, temporaryFile);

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

    setPresetProperties (nullptr, "Default", false);
    createDefaultPreset();
}

void ProcessorPresetManager::createDefaultPreset()
{
    // Quiet when it cannot be written: a host may be scanning or loading the
    // plug-in, and the plug-in plays without it.
    const auto defaultPreset = presetDirectory.getChildFile ("Default" + fileExtension);
    if (! defaultPreset.existsAsFile())
        writePreset (nullptr, defaultPreset);
}

bool ProcessorPresetManager::savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file)
{
    if (file == juce::File())
    {
        // A cancelled dialog, or a declined overwrite, ends the save with the
        // state as it was; so does a processor deleted meanwhile.
        file = askForFileToSave();
        if (file == juce::File())
            return false;
    }

    if (writePreset (listenerToExclude, file))
    {
        showInOtherBoxes (listenerToExclude);
        return true;
    }

    reportFailure ("The preset could not be saved as\n" + file.getFullPathName());
    return false;
}

bool ProcessorPresetManager::writePreset (juce::ValueTree::Listener* listenerToExclude, const juce::File& file)
{
    // Parameter values the tree has not taken yet go in before the mark is
    // cleared: taken in by the capture, they would mark the new preset modified.
    valueTreeState.copyState();

    const auto previousName = valueTreeState.state[currentPresetId];
    const auto previousFlag = valueTreeState.state[presetModifiedId];

    // Both properties are set before the capture, so the file records its own name.
    setPresetProperties (listenerToExclude, file.getFileNameWithoutExtension(), false);

    juce::MemoryBlock data;
    processor.getStateInformation (data);
    if (! replaceFileContent (file, data))
    {
        // Nothing was stored: the sound is still the preset it was.
        setPresetProperties (listenerToExclude, previousName, previousFlag);
        return false;
    }

    rememberCurrentPresetFile (file);
    return true;
}

juce::File ProcessorPresetManager::askForFileToSave()
{
    const juce::WeakReference<ProcessorPresetManager> self (this);
    const auto suggested = presetDirectory.getNonexistentChildFile ("New Preset", fileExtension, true);
    auto file = ask (dialogs.chooseFileToSave, suggested, "*" + fileExtension);
    if (self == nullptr || file == juce::File())
        return {};

    // Save dialogs on Linux keep a name typed without the extension, and the
    // preset box lists only files that have it. The extension is added to
    // the whole name, so a dot the user typed stays part of it.
    if (! file.hasFileExtension (fileExtension))
        file = file.getSiblingFile (file.getFileName() + fileExtension);

    if (file.existsAsFile() && (! ask (dialogs.confirmOverwrite, file) || self == nullptr))
        return {};
    return file;
}

void ProcessorPresetManager::setPresetProperties (juce::ValueTree::Listener* listenerToExclude,
                                                  const juce::var& name,
                                                  const juce::var& modified)
{
    // With no listener to exclude, every listener of the tree is told. A
    // restored state may lack a property: putting it back means leaving it out.
    auto& state = valueTreeState.state;
    for (const auto& [id, value] : { std::pair { currentPresetId, name }, std::pair { presetModifiedId, modified } })
    {
        if (value.isVoid())
            state.removeProperty (id, nullptr);
        else
            state.setPropertyExcludingListener (listenerToExclude, id, value, nullptr);
    }
}

bool ProcessorPresetManager::loadPreset (juce::File file, PresetBox* box)
{
    // The dialogs' message loops may close the editor, deleting the box, or
    // delete the processor and this manager with it.
    const juce::Component::SafePointer<PresetBox> boxToFollow (box);
    const juce::WeakReference<ProcessorPresetManager> self (this);

    if (! file.exists())
    {
        file = ask (dialogs.chooseFileToOpen, presetDirectory, "*" + fileExtension);
        if (self == nullptr || file == juce::File())
            return false;
    }

    const bool loaded = readState (file);
    if (loaded)
    {
        rememberCurrentPresetFile (file);
        showInOtherBoxes (boxToFollow.getComponent());
    }
    else
    {
        reportFailure ("The preset file could not be loaded:\n" + file.getFullPathName());
    }

    // An accepted load replaced the tree object; the box must follow it.
    if (self != nullptr && boxToFollow != nullptr)
        boxToFollow->refreshValues();
    return loaded;
}

bool ProcessorPresetManager::readState (const juce::File& file)
{
    // A folder is not a preset, even where the platform lets a stream open one.
    if (! file.existsAsFile())
        return false;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;

    // The state call takes an int size: a larger file cannot be a preset.
    if (stream.getTotalLength() > std::numeric_limits<int>::max())
        return false;

    juce::MemoryBlock data;
    stream.readIntoMemoryBlock (data);

    // Only accepted data replace the tree object.
    const auto stateBefore = valueTreeState.state;
    processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
    return valueTreeState.state != stateBefore;
}

void ProcessorPresetManager::rememberCurrentPresetFile (const juce::File& file)
{
    currentPresetFile = file;
    currentPresetTree = valueTreeState.state;
    currentPresetName = valueTreeState.state[currentPresetId].toString();
}

int ProcessorPresetManager::findCurrentPresetIndex() const
{
    const auto name = valueTreeState.state[currentPresetId].toString();
    if (name.isEmpty())
        return -1;

    if (currentPresetTree == valueTreeState.state && currentPresetName == name)
        return currentPresetFile.getFileNameWithoutExtension() == name ? presets.indexOf (currentPresetFile) : -1;

    int found = -1;
    for (int i = 0; i < presets.size(); ++i)
    {
        if (presets.getReference (i).getFileNameWithoutExtension() != name)
            continue;
        // A guess between files of one name could act on the wrong one.
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

void ProcessorPresetManager::showInOtherBoxes (const juce::ValueTree::Listener* boxThatStartedIt)
{
    // Compared by address only: the pointer may be to a box already deleted.
    // A rebuild runs no message loop, so no box comes or goes meanwhile.
    for (auto* box : boxes)
        if (static_cast<const juce::ValueTree::Listener*> (box) != boxThatStartedIt)
            box->updatePresetList();
}

int ProcessorPresetManager::countPresetsNamed (const juce::String& name) const
{
    int count = 0;
    for (const auto& file : presets)
        count += file.getFileNameWithoutExtension() == name ? 1 : 0;
    return count;
}

void ProcessorPresetManager::reportFailure (const juce::String& message) const
{
    if (dialogs.reportFailure != nullptr)
        ask (dialogs.reportFailure, message);
}

} // namespace vellumor
