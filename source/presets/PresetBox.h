#pragma once

#include "ProcessorPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace vellumor
{

// The editor's drop-down list of presets: its menu mirrors the preset folder
// (sub-folders as sub-menus), picking an item loads it, and it carries the
// Save, Delete, Previous and Next commands. It is also what marks the preset
// modified: any other change of the state tree while a box exists raises the
// flag. Runs on the message thread.
class PresetBox : public juce::ComboBox, public juce::ValueTree::Listener
{
public:
    explicit PresetBox (ProcessorPresetManager& manager);
    ~PresetBox() override;

    // Binds the name and flag values to the state tree as it is now.
    void refreshValues();

    // Rebuilds the menu and the manager's preset list and shows the current
    // name, with the loaded preset's item selected where it is known. Loads
    // nothing.
    void updatePresetList();

    void savePresetAs();
    void deleteSelectedPreset();
    void selectPreviousPreset();
    void selectNextPreset();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

private:
    void fillMenu (juce::PopupMenu& menu, const juce::File& folder, juce::StringArray& foldersBeingScanned);
    void loadSelectedPreset();
    void explainWhyNothingIsSelected();
    void followCurrentTree();
    void markModified();

    ProcessorPresetManager& manager;
    bool isLoading = false;
    int nextItemId = 1;
    const juce::File presetDirectory;
    const juce::String fileExtension;
    juce::Value presetModifiedValue;
    juce::Value currentPresetValue;

    // Set when the state tree is replaced, possibly on a host's thread; the
    // values are re-bound on the message thread before their next use.
    std::atomic<bool> treeReplaced { false };

    // Marks the preset modified on the message thread, for a change of the
    // tree that came on another.
    struct DeferredMark final : juce::AsyncUpdater
    {
        explicit DeferredMark (PresetBox& owner) : box (owner) {}
        ~DeferredMark() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { box.markModified(); }
        PresetBox& box;
    };
    DeferredMark deferredMark { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};

} // namespace vellumor
