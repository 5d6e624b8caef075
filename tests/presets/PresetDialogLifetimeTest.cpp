// The preset dialogs run message loops, in which a host may close the
// editor, or the whole processor may go (the Standalone's "Reset to default
// state"). What runs after a dialog touches only what still exists, and the
// user's answer still counts where the processor lives on. The
// AddressSanitizer run catches any use of freed memory here.

#include "PresetTestSupport.h"
#include "editor/GuipluginAudioProcessorEditor.h"

#include <stdexcept>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

using Question = ScriptedDialogs::Question;

// A processor with its editor open over a preset folder of its own.
class PresetDialogLifetimeTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    ScriptedDialogs dialogs;
    std::unique_ptr<GuipluginAudioProcessor> processor;
    std::unique_ptr<GuipluginAudioProcessorEditor> editor;

    // A fresh processor over a fresh folder, with Drive 0.3, and its editor.
    void openPlugin (const juce::String& currentPreset)
    {
        editor.reset();
        processor.reset();
        ASSERT_TRUE (home.presetFolder().deleteRecursively());
        processor = std::make_unique<GuipluginAudioProcessor>();
        processor->getPresetManager()->setDialogs (dialogs.make());
        setDrive (0.3f);
        processor->getValueTreeState()->state.setProperty ("Current_Selected_Preset", currentPreset, nullptr);
        openEditor();
    }

    void openEditor()
    {
        auto options = GuipluginAudioProcessorEditor::defaultSettingsOptions();
        options.folderName = home.documents().getParentDirectory().getChildFile ("settings").getFullPathName();
        editor = std::make_unique<GuipluginAudioProcessorEditor> (*processor, options);
    }

    void setDrive (float value)
    {
        auto* drive = processor->getValueTreeState()->getParameter (ParameterIds::driveKnob);
        drive->setValueNotifyingHost (drive->convertTo0to1 (value));
        processor->getValueTreeState()->copyState();
    }

    float drive() const { return processor->getValueTreeState()->getRawParameterValue (ParameterIds::driveKnob)->load(); }
    juce::String currentName() const { return processor->getValueTreeState()->state["Current_Selected_Preset"].toString(); }

    juce::MemoryBlock currentState() const
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    // The current state under another name and Drive, as a preset file or a
    // host's chunk.
    juce::MemoryBlock stateWith (const juce::String& name, float driveValue) const
    {
        const auto bytes = currentState();
        auto tree = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
        tree.setProperty ("Current_Selected_Preset", name, nullptr);
        tree.getChildWithProperty ("id", ParameterIds::driveKnob).setProperty ("value", driveValue, nullptr);
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        return stream.getMemoryBlock();
    }

    juce::File writePreset (const juce::String& relativePath, float driveValue) const
    {
        const auto file = home.presetFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        const auto bytes = stateWith (file.getFileNameWithoutExtension(), driveValue);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    template <typename Wanted>
    Wanted& editorChild (const juce::String& name = {})
    {
        for (const auto& placement : editor->getLayout())
            if (auto* child = dynamic_cast<Wanted*> (placement.component); child != nullptr && (name.isEmpty() || child->getName() == name))
                return *child;
        throw std::runtime_error ("no such child in the editor");
    }

    PresetBox& box() { return editorChild<PresetBox>(); }
    void click (const juce::String& buttonName) { editorChild<juce::Button> (buttonName).triggerClick(); }

    void selectPreset (const juce::File& file)
    {
        const auto index = processor->getPresetManager()->getPresets().indexOf (file);
        ASSERT_GE (index, 0) << file.getFullPathName();
        box().setSelectedItemIndex (index, juce::sendNotificationAsync);
    }

    // Fresh dialogs with these answers; the null answer cancels. The manager's
    // dialogs answer from this same object.
    void scriptDialogs (const char* answer, bool overwrite, Question during)
    {
        dialogs = {};
        dialogs.saveAnswer = dialogs.openAnswer = answer != nullptr ? home.presetFolder().getChildFile (answer) : juce::File();
        dialogs.overwriteAnswer = overwrite;
        dialogs.actDuring = during;
    }

    // Picks a preset from the box and deletes its file before the load runs,
    // so that the load asks for another.
    void pickAVanishingPreset (const juce::File& file)
    {
        selectPreset (file);
        EXPECT_TRUE (file.deleteFile());
    }

    // Waits until the scripted dialog has acted, then lets the rest run.
    void pumpUntilActed()
    {
        EXPECT_TRUE (pumpUntil ([&] { return dialogs.actWhileUp == nullptr; }));
        pumpMessages (100);
    }
};

TEST_F (PresetDialogLifetimeTest, WhatRunsAfterADialogTouchesOnlyWhatIsLeftAndKeepsTheAnswer)
{
    enum class Operation { save, load, remove };
    struct Case
    {
        const char* what;
        Operation operation;
        Question during;
        const char* answer; // relative to the preset folder; null cancels
        bool overwrite;
        const char* savedAs; // the file that then holds the state, or null
        float driveAfter;    // where the processor lives on
    };
    const Case cases[] = {
        { "save under a new name", Operation::save, Question::save, "New.rcp", true, "New.rcp", 0.3f },
        { "save over a preset, overwrite", Operation::save, Question::overwrite, "Warm.rcp", true, "Warm.rcp", 0.3f },
        { "save over a preset, keep it", Operation::save, Question::overwrite, "Warm.rcp", false, nullptr, 0.3f },
        { "a save that fails", Operation::save, Question::failure, "Missing/New.rcp", true, nullptr, 0.3f },
        { "a vanished preset, a file chosen", Operation::load, Question::open, "Warm.rcp", true, nullptr, 0.7f },
        { "a vanished preset, chooser cancelled", Operation::load, Question::open, nullptr, true, nullptr, 0.3f },
        { "a load that fails", Operation::load, Question::failure, nullptr, true, nullptr, 0.3f },
        { "a delete that cannot tell which file", Operation::remove, Question::failure, nullptr, true, nullptr, 0.3f },
    };

    for (const bool processorGoes : { false, true })
        for (const auto& testCase : cases)
        {
            SCOPED_TRACE (juce::String (testCase.what) + (processorGoes ? ", editor and processor go" : ", editor goes"));
            openPlugin (testCase.operation == Operation::remove ? "Twin" : "Warm");
            const auto folder = home.presetFolder();
            writePreset ("Warm.rcp", 0.7f);
            const auto gone = writePreset ("Gone.rcp", 0.5f);
            const auto broken = folder.getChildFile ("Broken.rcp");
            ASSERT_TRUE (broken.replaceWithText ("no preset"));
            writePreset ("Twin.rcp", 0.4f);
            writePreset ("Drums/Twin.rcp", 0.45f);
            box().updatePresetList();

            scriptDialogs (testCase.answer, testCase.overwrite, testCase.during);
            dialogs.actWhileUp = [&]
            {
                editor.reset();
                if (processorGoes)
                    processor.reset();
            };

            switch (testCase.operation)
            {
                case Operation::save: click ("Save Button"); break;
                case Operation::load:
                {
                    if (testCase.during == Question::open)
                        pickAVanishingPreset (gone);
                    else
                        selectPreset (broken);
                    break;
                }
                case Operation::remove: click ("Delete Button"); break;
            }
            const auto disk = snapshotOf (folder);
            pumpUntilActed();
            EXPECT_TRUE (editor == nullptr);

            if (processorGoes || testCase.savedAs == nullptr)
            {
                EXPECT_EQ (snapshotOf (folder), disk) << "the disk is as it was";
            }
            else
            {
                EXPECT_EQ (contentOf (folder.getChildFile (testCase.savedAs)), currentState());
                EXPECT_EQ (currentName(), folder.getChildFile (testCase.savedAs).getFileNameWithoutExtension());
            }

            if (! processorGoes)
            {
                EXPECT_NEAR (drive(), testCase.driveAfter, 1e-5f);
            }
        }
}

// What the user or the host does while a save dialog is up still counts,
// and the box then shows the preset saved.
TEST_F (PresetDialogLifetimeTest, ARestoreAPickOrASecondSaveDuringTheSaveDialogStillCount)
{
    struct Case
    {
        const char* what;
        std::function<void()> duringTheDialog;
        float savedDrive;
    };
    const Case cases[] = {
        { "the host restores a state",
          [&]
          {
              const auto chunk = stateWith ("Restored", 0.9f);
              processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
          },
          0.9f },
        { "the user picks a preset",
          [&]
          {
              selectPreset (home.presetFolder().getChildFile ("Warm.rcp"));
              pumpMessages (100);
          },
          0.7f },
        { "the user saves again",
          [&]
          {
              dialogs.saveAnswer = home.presetFolder().getChildFile ("Inner.rcp");
              click ("Save Button");
              pumpMessages (100);
              dialogs.saveAnswer = home.presetFolder().getChildFile ("Outer.rcp");
          },
          0.3f },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        openPlugin ("Default");
        writePreset ("Warm.rcp", 0.7f);
        box().updatePresetList();
        const auto outer = home.presetFolder().getChildFile ("Outer.rcp");
        dialogs.saveAnswer = outer;
        dialogs.actDuring = Question::save;
        dialogs.actWhileUp = testCase.duringTheDialog;

        click ("Save Button");
        pumpUntilActed();

        ASSERT_TRUE (editor != nullptr);
        EXPECT_EQ (contentOf (outer), currentState());
        EXPECT_NEAR (drive(), testCase.savedDrive, 1e-5f);
        EXPECT_EQ (currentName(), "Outer");
        EXPECT_EQ (box().getText(), "Outer");
        EXPECT_EQ (box().getSelectedItemIndex(), processor->getPresetManager()->getPresets().indexOf (outer));
        EXPECT_EQ (home.presetFolder().getChildFile ("Inner.rcp").existsAsFile(), juce::String (testCase.what) == "the user saves again");
    }
}

// The host closes the plug-in's window while a dialog is up, and the user
// opens it again: the new box shows the preset then saved or loaded, selected
// and listed, as the box that started the dialog would have. A cancelled
// dialog leaves the new box as it opened.
TEST_F (PresetDialogLifetimeTest, AWindowReopenedDuringADialogShowsWhatItSavedOrLoaded)
{
    struct Case
    {
        const char* what;
        Question during;
        const char* answer; // relative to the preset folder; null cancels
        bool overwrite;
        float driveAfter;
    };
    const Case cases[] = {
        { "the save chooser, a new name", Question::save, "New2.rcp", true, 0.3f },
        { "the overwrite question, yes", Question::overwrite, "Other.rcp", true, 0.3f },
        { "the open chooser of a vanished preset", Question::open, "Other.rcp", true, 0.7f },
        { "the save chooser, cancelled", Question::save, nullptr, true, 0.3f },
        { "the overwrite question, no", Question::overwrite, "Other.rcp", false, 0.3f },
        { "the open chooser of a vanished preset, cancelled", Question::open, nullptr, true, 0.3f },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        openPlugin ("Warm");
        const auto folder = home.presetFolder();
        writePreset ("Warm.rcp", 0.5f);
        writePreset ("Other.rcp", 0.7f);
        const auto gone = writePreset ("Gone.rcp", 0.2f);
        const bool loads = testCase.during == Question::open;
        // The user has turned a knob since Warm was loaded.
        processor->getValueTreeState()->state.setProperty ("Preset_Has_Been_Modified", ! loads, nullptr);
        box().updatePresetList();

        scriptDialogs (testCase.answer, testCase.overwrite, testCase.during);
        juce::String textWhenReopened;
        int selectionWhenReopened = -2;
        dialogs.actWhileUp = [&]
        {
            editor.reset();
            openEditor();
            textWhenReopened = box().getText();
            selectionWhenReopened = box().getSelectedItemIndex();
        };

        if (loads)
            pickAVanishingPreset (gone);
        else
            click ("Save Button");
        pumpUntilActed();
        ASSERT_TRUE (editor != nullptr);
        EXPECT_NEAR (drive(), testCase.driveAfter, 1e-5f);

        const bool changed = testCase.answer != nullptr && testCase.overwrite;
        if (! changed)
        {
            EXPECT_EQ (box().getText(), textWhenReopened);
            EXPECT_EQ (box().getSelectedItemIndex(), selectionWhenReopened);
            continue;
        }

        const auto file = folder.getChildFile (testCase.answer);
        const auto name = file.getFileNameWithoutExtension();
        EXPECT_EQ (currentName(), name);
        EXPECT_EQ (box().getText(), name);
        const auto index = processor->getPresetManager()->getPresets().indexOf (file);
        EXPECT_GE (index, 0) << "the box lists the file";
        EXPECT_EQ (box().getSelectedItemIndex(), index);
        EXPECT_EQ (box().getItemText (index), name);
    }
}

} // namespace
