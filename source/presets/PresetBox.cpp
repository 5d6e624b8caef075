#include "PresetBox.h"

#include "FilePaths.h"

#include <utility>

namespace vellumor
{

namespace
{
// Two routes to one folder (a link, "..", a repeated separator) give the same
// canonical path. A path that cannot be resolved stands for itself.
juce::String canonicalPath (const juce::File& folder)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical (pathOf (folder), error);
    return error ? folder.getFullPathName() : pathNameOf (resolved);
}

// Full paths compared without regard to case, the same on every platform.
struct PresetFileOrder
{
    static int compareElements (const juce::File& first, const juce::File& second)
    {
        return first.getFullPathName().compareIgnoreCase (second.getFullPathName());
    }
};
} // namespace

PresetBox::PresetBox (ProcessorPresetManager& managerToUse)
    : manager (managerToUse),
      presetDirectory (managerToUse.presetDirectory),
      fileExtension (managerToUse.fileExtension)
{
    setTextWhenNothingSelected ("No Preset Selected");
    setTextWhenNoChoicesAvailable ("No Presets In Directory");
    onChange = [this] { loadSelectedPreset(); };

    refreshValues();
    manager.valueTreeState.state.addListener (this);
    manager.boxes.add (this);

    // The box shows nothing yet, so the clear in here schedules no load.
    updatePresetList();
}

PresetBox::~PresetBox()
{
    manager.boxes.removeFirstMatchingValue (this);
    manager.valueTreeState.state.removeListener (this);
}

void PresetBox::refreshValues()
{
    treeReplaced = false;
    auto& state = manager.valueTreeState.state;
    currentPresetValue.referTo (state.getPropertyAsValue (manager.currentPresetId, nullptr, true));
    presetModifiedValue.referTo (state.getPropertyAsValue (manager.presetModifiedId, nullptr, true));
}

void PresetBox::followCurrentTree()
{
    if (treeReplaced.exchange (false))
        refreshValues();
}

void PresetBox::updatePresetList()
{
    followCurrentTree();

    manager.presets.clear();
    // No change notice: only the user's choice of a preset loads one.
    clear (juce::dontSendNotification);

    // The marker follows the shown name, whether or not it is a listed preset.
    // Without a name the box shows "No Preset Selected", never a lone marker.
    const auto name = currentPresetValue.toString();
    const bool marked = name.isNotEmpty() && static_cast<bool> (presetModifiedValue.getValue());
    // Shown while the menu is still empty, the name selects no item by its
    // text: a preset of that name in another folder is another file.
    setText (marked ? name + "*" : name, juce::dontSendNotification);

    juce::StringArray foldersBeingScanned;
    fillMenu (*getRootMenu(), presetDirectory, foldersBeingScanned);
    nextItemId = 1;

    // A marked name no longer stands for its file.
    if (! marked)
        if (const auto index = manager.findCurrentPresetIndex(); index >= 0)
            setSelectedItemIndex (index, juce::dontSendNotification);
}

void PresetBox::fillMenu (juce::PopupMenu& menu, const juce::File& folder, juce::StringArray& foldersBeingScanned)
{
    const auto folderPath = canonicalPath (folder);
    foldersBeingScanned.add (folderPath);

    juce::Array<juce::File> folderPresets;
    PresetFileOrder order;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::yes))
    {
        const auto& file = entry.getFile();

        if (file.getFileName().endsWithIgnoreCase (fileExtension))
        {
            folderPresets.addSorted (order, file);
        }
        // Links are followed, so a link back to a folder on the current scan
        // path would nest menus without end: such a folder is left out.
        else if (entry.isDirectory() && ! foldersBeingScanned.contains (canonicalPath (file)))
        {
            juce::PopupMenu subMenu;
            fillMenu (subMenu, file, foldersBeingScanned);
            menu.addSubMenu (file.getFileNameWithoutExtension(), subMenu, true);
        }
    }

    for (const auto& preset : folderPresets)
    {
        menu.addItem (nextItemId++, preset.getFileNameWithoutExtension(), true, false);
        manager.presets.add (preset);
    }

    foldersBeingScanned.removeString (folderPath);
}

void PresetBox::loadSelectedPreset()
{
    const auto index = getSelectedItemIndex();
    if (index < 0)
        return;

    // Past the end gives the empty File, and the load asks for one.
    const auto file = manager.presets[index];
    const bool asksForFile = ! file.exists();

    // The load's dialogs run message loops, in which the host may close the
    // editor, deleting this box, or delete the processor and the manager.
    const SafePointer<PresetBox> box (this);
    const juce::WeakReference<ProcessorPresetManager> presetManager (&manager);
    const bool wasLoading = std::exchange (isLoading, true);
    const bool loaded = manager.loadPreset (file, this);
    if (box == nullptr || presetManager == nullptr)
        return;

    // A load that did not happen leaves the box on the preset still loaded;
    // a file chosen in place of a vanished one is shown as any other load.
    if (! loaded || asksForFile)
        updatePresetList();
    isLoading = wasLoading;
}

void PresetBox::savePresetAs()
{
    // The save's dialogs run message loops, in which the host may close the
    // editor, deleting this box, or delete the processor and the manager.
    // So the box asks first and is excluded only while it exists.
    const SafePointer<PresetBox> box (this);
    const juce::WeakReference<ProcessorPresetManager> presetManager (&manager);

    const auto file = manager.askForFileToSave();
    if (presetManager != nullptr && file != juce::File())
        presetManager->savePreset (box.getComponent(), file);

    if (box != nullptr && presetManager != nullptr)
        box->updatePresetList();
}

void PresetBox::deleteSelectedPreset()
{
    // Out of range, the index gives the empty File: nothing to delete.
    const auto index = getSelectedItemIndex();
    const auto file = manager.presets[index];
    if (! file.existsAsFile())
    {
        if (index < 0)
            explainWhyNothingIsSelected();
        return;
    }

    if (! file.deleteFile())
    {
        manager.reportFailure ("The preset file could not be deleted:\n" + file.getFullPathName());
        return;
    }

    followCurrentTree();
    presetModifiedValue = false;
    currentPresetValue = juce::String();

    updatePresetList();
}

void PresetBox::explainWhyNothingIsSelected()
{
    followCurrentTree();
    const auto name = currentPresetValue.toString();
    if (! static_cast<bool> (presetModifiedValue.getValue()) && manager.countPresetsNamed (name) > 1)
        manager.reportFailure ("More than one preset is named \"" + name
                               + "\", and the one loaded is not known. Choose it from the list, then delete it.");
}

void PresetBox::selectPreviousPreset()
{
    auto index = getSelectedItemIndex();
    if (index <= 0)
        index = getNumItems();

    setSelectedItemIndex (index - 1, juce::sendNotificationAsync);
}

void PresetBox::selectNextPreset()
{
    const auto itemCount = getNumItems();
    if (itemCount == 0)
        return;

    setSelectedItemIndex ((getSelectedItemIndex() + 1) % itemCount, juce::sendNotificationAsync);
}

void PresetBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == manager.currentPresetId || property == manager.presetModifiedId)
        return;

    // A host that saves on a thread of its own flushes parameter values into
    // the tree there: the mark is then set on the message thread, which is
    // the only one that writes the tree while the editor shows it.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        deferredMark.triggerAsyncUpdate();
        return;
    }

    if (! isLoading)
        markModified();
}

void PresetBox::markModified()
{
    auto& state = manager.valueTreeState.state;
    if (! static_cast<bool> (state.getProperty (manager.presetModifiedId)))
        state.setProperty (manager.presetModifiedId, true, nullptr);
}

void PresetBox::valueTreeRedirected (juce::ValueTree&)
{
    treeReplaced = true;
}

} // namespace vellumor
