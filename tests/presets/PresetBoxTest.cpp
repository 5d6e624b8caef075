/*
 * Checks PresetBox, a combo box over the preset manager's file list. What it shows and selects
 * comes from the current name and the modified flag in the plug-in state. Next and Previous
 * trigger asynchronous loads, and Save As, Delete and failed operations must leave the name, flag,
 * files and parameters as each test states. A box reads that state when it is built, so each test
 * arranges the name and flag first and then calls openBox. Because loads and parameter flushes
 * arrive as messages, tests pump the message loop and check loads.count only after a grace period.
 * The base fixture supplies the preset folder, the manager, parameters, a load counter and
 * scripted dialogs.
 */
#include "PresetTestSupport.h"

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

// Holds at most one box; opening a new one replaces the old.
class PresetBoxTest : public PresetTest
{
protected:
    std::unique_ptr<PresetBox> box;

    PresetBox& openBox()
    {
        // Assigning a new box destroys the previous one first, so an old box can never react to a
        // later change.
        box = std::make_unique<PresetBox> (manager());
        return *box;
    }

    // Three presets a, b, c, and no Default, shown with "a" current.
    void useThreePresets()
    {
        // The folder starts with Default.rcp. Removing it leaves a, b and c at indices 0, 1 and 2,
        // so drives 0.1, 0.2 and 0.3 identify which file loaded.
        ASSERT_TRUE (presetFolder().getChildFile ("Default.rcp").deleteFile());
        writePreset ("a.rcp", 0.1f);
        writePreset ("b.rcp", 0.2f);
        writePreset ("c.rcp", 0.3f);
    }

    juce::StringArray listedPresets()
    {
        juce::StringArray names;
        for (const auto& file : manager().getPresets())
            names.add (file.getRelativePathFrom (presetFolder()));
        return names;
    }

    // The box's flat items, their IDs and the manager's list name the same files.
    void expectItemsMatchPresets()
    {
        // Item i must carry ID i + 1, because a JUCE ComboBox item ID cannot be 0.
        const auto& presets = manager().getPresets();
        ASSERT_EQ (box->getNumItems(), presets.size());
        for (int i = 0; i < presets.size(); ++i)
        {
            EXPECT_EQ (box->getItemId (i), i + 1);
            EXPECT_EQ (box->getItemText (i), presets[i].getFileNameWithoutExtension());
        }
    }

    // Waits for the one scheduled load, then long enough for a second one.
    void pumpUntilLoaded (int expectedLoads)
    {
        // Waits until at least the expected number of loads has happened, then keeps pumping 100
        // ms so that a stray second load would be caught by the exact check.
        EXPECT_TRUE (pumpUntil ([&] { return loads.count >= expectedLoads; }));
        pumpMessages (100);
        EXPECT_EQ (loads.count, expectedLoads);
    }
};

TEST_F (PresetBoxTest, OpensOnTheCurrentPresetWithoutLoadingIt)
{
    openBox();

    // The starting folder lists Default.rcp and the current name is Default, so its item is
    // selected at index 0.
    EXPECT_EQ (box->getText(), "Default");
    EXPECT_EQ (box->getSelectedItemIndex(), 0);
    EXPECT_EQ (box->getTextWhenNothingSelected(), "No Preset Selected");
    EXPECT_EQ (box->getTextWhenNoChoicesAvailable(), "No Presets In Directory");
    pumpMessages (100);
    EXPECT_EQ (loads.count, 0);
}

TEST_F (PresetBoxTest, ShowsTheNameMarkedWhenModifiedWhetherOrNotItIsListed)
{
    struct Case
    {
        const char* name;
        bool modified;
        const char* shown;
        int selected;
    };
    // A listed, unmarked name selects its item. A marked name gains "*" and clears the selection,
    // as does any unlisted name. An empty name shows no text at all.
    const Case cases[] = {
        { "Default", false, "Default", 0 },
        { "Default", true, "Default*", -1 },
        { "Ghost", false, "Ghost", -1 },
        { "Ghost", true, "Ghost*", -1 },
        { "", false, "", -1 },
        { "", true, "", -1 }, // "No Preset Selected", never a lone marker
    };

    for (const auto& testCase : cases)
    {
        setPresetProperties (testCase.name, testCase.modified);
        openBox();
        EXPECT_EQ (box->getText(), testCase.shown) << testCase.name << " " << testCase.modified;
        EXPECT_EQ (box->getSelectedItemIndex(), testCase.selected) << testCase.name << " " << testCase.modified;
    }

    pumpMessages (100);
    EXPECT_EQ (loads.count, 0);
}

TEST_F (PresetBoxTest, MenuListsSubFoldersFirstThenSortedPresetsWithDepthFirstIds)
{
    ASSERT_TRUE (presetFolder().getChildFile ("Default.rcp").deleteFile());
    writePreset ("a.rcp", 0.1f);
    writePreset ("B.rcp", 0.2f);
    writePreset ("Drums/Kick.rcp", 0.3f);
    ASSERT_TRUE (presetFolder().getChildFile ("notes.txt").replaceWithText ("not a preset"));

    openBox();

    // Walks the root menu. A sub-folder comes first as an entry with ID 0 that only opens a
    // sub-menu; presets follow sorted without regard to case, so "a" comes before "B".
    juce::PopupMenu::MenuItemIterator entries (*box->getRootMenu());
    ASSERT_TRUE (entries.next());
    EXPECT_EQ (entries.getItem().text, "Drums");
    EXPECT_EQ (entries.getItem().itemID, 0);
    ASSERT_NE (entries.getItem().subMenu, nullptr);
    juce::PopupMenu::MenuItemIterator drums (*entries.getItem().subMenu);
    ASSERT_TRUE (drums.next());
    EXPECT_EQ (drums.getItem().text, "Kick");
    // IDs are numbered depth first: Kick inside Drums takes 1 before the top-level a (2) and B
    // (3); notes.txt is skipped because it is not an .rcp file.
    EXPECT_EQ (drums.getItem().itemID, 1);
    EXPECT_FALSE (drums.next());

    ASSERT_TRUE (entries.next());
    EXPECT_EQ (entries.getItem().text, "a");
    EXPECT_EQ (entries.getItem().itemID, 2);
    ASSERT_TRUE (entries.next());
    EXPECT_EQ (entries.getItem().text, "B");
    EXPECT_EQ (entries.getItem().itemID, 3);
    EXPECT_FALSE (entries.next());

    EXPECT_EQ (listedPresets(), juce::StringArray ({ "Drums/Kick.rcp", "a.rcp", "B.rcp" }));
    expectItemsMatchPresets();
}

TEST_F (PresetBoxTest, MenuNamesHiddenCasedAndFolderPresetsAndShowsEmptyFoldersAsEmptySubMenus)
{
    for (const auto* name : { "A.rcp", "A B.rcp", ".hidden.rcp", "UPPER.RCP", "Vintage.Bus/Glue.rcp" })
        writePreset (name, 0.5f);
    ASSERT_TRUE (presetFolder().getChildFile ("Empty").createDirectory());
    ASSERT_TRUE (presetFolder().getChildFile ("Folder.rcp").createDirectory());

    openBox();

    juce::StringArray subMenus;
    for (juce::PopupMenu::MenuItemIterator entries (*box->getRootMenu()); entries.next();)
    {
        if (const auto* subMenu = entries.getItem().subMenu.get())
        {
            subMenus.add (entries.getItem().text);
            // Only the folder Empty has a sub-menu with no items; Vintage.Bus holds Glue.
            EXPECT_EQ (entries.getItem().text == "Empty", subMenu->getNumItems() == 0);
        }
    }
    subMenus.sort (false);
    // The folder Vintage.Bus is labelled Vintage, which drops the part after its last dot, as a
    // preset's extension is dropped.
    EXPECT_EQ (subMenus, juce::StringArray ({ "Empty", "Vintage" }));

    // Folder contents come first. The top-level files then compare by full file name, so
    // ".hidden.rcp" leads and "A B.rcp" precedes "A.rcp" because a space sorts below a dot.
    // UPPER.RCP is included because the extension match ignores case, and the directory Folder.rcp
    // is listed as well.
    EXPECT_EQ (listedPresets(),
               juce::StringArray ({ "Vintage.Bus/Glue.rcp", ".hidden.rcp", "A B.rcp", "A.rcp", "Default.rcp", "Folder.rcp", "UPPER.RCP" }));
    expectItemsMatchPresets();

    // A folder named like a preset is listed, but selecting it loads nothing.
    box->setSelectedItemIndex (listedPresets().indexOf ("Folder.rcp"), juce::sendNotificationAsync);
    pumpMessages (100);
    EXPECT_EQ (loads.count, 0);
    EXPECT_EQ (dialogs.openQuestions, 0);
}

#if ! JUCE_WINDOWS
// Drums/Back links to the preset folder and Drums/Self to Drums itself; both are skipped. Shared
// lies outside the scan path and is followed, so its Snare.rcp is listed.
TEST_F (PresetBoxTest, LinksBackIntoTheScanPathAreSkippedButOtherLinksAreFollowed)
{
    writePreset ("Drums/Kick.rcp", 0.3f);
    const auto drums = presetFolder().getChildFile ("Drums");
    ASSERT_TRUE (presetFolder().createSymbolicLink (drums.getChildFile ("Back"), true));
    ASSERT_TRUE (drums.createSymbolicLink (drums.getChildFile ("Self"), true));

    const auto shared = home.documents().getChildFile ("Shared");
    ASSERT_TRUE (shared.createDirectory());
    ASSERT_TRUE (shared.getChildFile ("Snare.rcp").replaceWithText ("x"));
    ASSERT_TRUE (shared.createSymbolicLink (presetFolder().getChildFile ("Shared"), true));

    openBox();

    // Sorted before comparing, so only which files appear is checked, not their order.
    auto listed = listedPresets();
    listed.sort (false);
    EXPECT_EQ (listed, juce::StringArray ({ "Default.rcp", "Drums/Kick.rcp", "Shared/Snare.rcp" }));
    expectItemsMatchPresets();
}
#endif

TEST_F (PresetBoxTest, EmptyOrMissingFolderListsNothingAndStepsDoNothing)
{
    // Covers both an existing folder with nothing in it and a folder that no longer exists.
    for (const bool removeFolder : { false, true })
    {
        if (removeFolder)
            ASSERT_TRUE (presetFolder().deleteRecursively());
        else
            ASSERT_TRUE (presetFolder().getChildFile ("Default.rcp").deleteFile());

        openBox();
        EXPECT_EQ (box->getNumItems(), 0);
        // The current name stays shown even though no item matches it.
        EXPECT_EQ (box->getText(), "Default");

        // With no items, neither step selects anything, and Delete removes no file and keeps the
        // name.
        box->selectNextPreset();
        EXPECT_EQ (box->getText(), "Default");
        box->deleteSelectedPreset();
        EXPECT_EQ (currentName(), "Default");
        box->selectPreviousPreset();

        pumpMessages (100);
        EXPECT_EQ (box->getSelectedItemIndex(), -1);
        EXPECT_EQ (loads.count, 0);
        EXPECT_EQ (dialogs.openQuestions, 0);
    }
}

TEST_F (PresetBoxTest, NextAndPreviousWrapAroundAndLoadTheItemSelected)
{
    useThreePresets();

    struct Case
    {
        const char* current;
        bool modified;
        bool next;
        int selected;
        float loadedDrive;
    };
    // From a, Next selects b (index 1, drive 0.2). From c, Next wraps to a. From a, Previous wraps
    // to c. A marked name has nothing selected, so Next starts at the first item and Previous at
    // the last.
    const Case cases[] = {
        { "a", false, true, 1, 0.2f },
        { "c", false, true, 0, 0.1f },
        { "a", false, false, 2, 0.3f },
        { "b", false, false, 0, 0.1f },
        { "a", true, true, 0, 0.1f },  // starred: nothing selected, Next goes to the first
        { "a", true, false, 2, 0.3f }, // and Previous to the last
    };

    // The load counter is not reset between cases, so each case expects one more load than the
    // previous.
    int expectedLoads = 0;
    for (const auto& testCase : cases)
    {
        setPresetProperties (testCase.current, testCase.modified);
        openBox();

        if (testCase.next)
            box->selectNextPreset();
        else
            box->selectPreviousPreset();

        pumpUntilLoaded (++expectedLoads);
        EXPECT_EQ (box->getSelectedItemIndex(), testCase.selected) << testCase.current;
        EXPECT_NEAR (drive(), testCase.loadedDrive, 1e-5f) << testCase.current;
    }
}

// With only Default listed and selected, both steps land on the item already selected, so nothing
// loads.
TEST_F (PresetBoxTest, StepsOnASingleSelectedItemLoadNothing)
{
    openBox();

    box->selectNextPreset();
    box->selectPreviousPreset();

    pumpMessages (100);
    EXPECT_EQ (loads.count, 0);
    EXPECT_EQ (box->getText(), "Default");
}

TEST_F (PresetBoxTest, TwoStepsBeforeTheNoticeLoadOnlyTheItemTwoPlacesOn)
{
    useThreePresets();
    writePreset ("d.rcp", 0.4f);
    setPresetProperties ("a", false);
    openBox();

    // Both steps happen before the asynchronous notice is handled: a moves to b and then c, and
    // only c loads, once.
    box->selectNextPreset();
    box->selectNextPreset();

    pumpUntilLoaded (1);
    EXPECT_EQ (box->getText(), "c");
    EXPECT_NEAR (drive(), 0.3f, 1e-5f);
}

TEST_F (PresetBoxTest, SaveUnderANewNameListsAndSelectsItWithoutLoadingIt)
{
    useThreePresets();
    setPresetProperties ("a", false);
    openBox();

    setParameter (ParameterIds::driveKnob, 0.8f);
    // Flushes the parameter into the state tree before the save.
    parameters().copyState(); // as the dialog's own message loop would
    dialogs.saveAnswer = presetFolder().getChildFile ("B2.rcp");
    box->savePresetAs();

    EXPECT_EQ (box->getText(), "B2");
    EXPECT_EQ (box->getSelectedItemIndex(), listedPresets().indexOf ("B2.rcp"));
    expectItemsMatchPresets();
    pumpMessages (100);
    EXPECT_EQ (loads.count, 0);
    EXPECT_NEAR (drive(), 0.8f, 1e-5f);
    EXPECT_EQ (currentName(), "B2");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
}

TEST_F (PresetBoxTest, SaveUnderAPlainNameListsAndSelectsIt)
{
    openBox();

    // A name with no extension is saved with .rcp added, which is how the list then names it.
    dialogs.saveAnswer = presetFolder().getChildFile ("Warm Bus");
    box->savePresetAs();

    EXPECT_EQ (box->getText(), "Warm Bus");
    EXPECT_EQ (box->getSelectedItemIndex(), listedPresets().indexOf ("Warm Bus.rcp"));
    EXPECT_NE (box->getSelectedItemIndex(), -1);
    expectItemsMatchPresets();
}

// A host may change a parameter and the user save before the state's own
// flush has run: the file holds the new value, and the fresh preset is not
// marked modified by the value's late arrival in the tree.
TEST_F (PresetBoxTest, SaveRightAfterAChangeKeepsTheNewValueUnmarked)
{
    openBox();
    // No flush follows this change, so the save itself must pick up the pending value.
    setParameter (ParameterIds::driveKnob, 0.8f);
    dialogs.saveAnswer = presetFolder().getChildFile ("Fresh.rcp");
    box->savePresetAs();

    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_EQ (box->getText(), "Fresh");

    juce::MemoryBlock saved;
    ASSERT_TRUE (presetFolder().getChildFile ("Fresh.rcp").loadFileAsData (saved));
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    EXPECT_EQ (tree.getProperty ("Preset_Has_Been_Modified"), juce::var (false));
    EXPECT_NEAR (static_cast<float> (tree.getChildWithProperty ("id", ParameterIds::driveKnob).getProperty ("value")), 0.8f, 1.0e-5f);
}

TEST_F (PresetBoxTest, SaveUnderANameTakenInASubFolderSelectsTheFileSaved)
{
    useThreePresets();
    writePreset ("Drums/Kick.rcp", 0.3f);
    setPresetProperties ("a", false);
    openBox();

    setParameter (ParameterIds::driveKnob, 0.9f);
    // The top-level Kick.rcp is saved while Drums/Kick.rcp exists; the selection must be the
    // top-level file's index, not that of the first Kick in the list.
    dialogs.saveAnswer = presetFolder().getChildFile ("Kick.rcp");
    box->savePresetAs();

    EXPECT_EQ (box->getSelectedItemIndex(), listedPresets().indexOf ("Kick.rcp"));
    EXPECT_EQ (box->getText(), "Kick");
    pumpMessages (100);
    EXPECT_EQ (loads.count, 0);
    EXPECT_NEAR (drive(), 0.9f, 1e-5f);
}

TEST_F (PresetBoxTest, CancelledSaveKeepsTheNameFlagAndFiles)
{
    useThreePresets();
    setPresetProperties ("a", true);
    openBox();
    const auto filesBefore = presetFolder().findChildFiles (juce::File::findFilesAndDirectories, true);

    // No save answer is scripted, so the question ends cancelled and every file, the name and the
    // flag must remain.
    box->savePresetAs();

    EXPECT_EQ (dialogs.saveQuestions, 1);
    EXPECT_EQ (currentName(), "a");
    EXPECT_EQ (modifiedFlag(), juce::var (true));
    EXPECT_EQ (box->getText(), "a*");
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFilesAndDirectories, true), filesBefore);
    pumpMessages (100);
    EXPECT_EQ (loads.count, 0);
}

TEST_F (PresetBoxTest, DeleteRemovesTheSelectedFileAndClearsTheNameButKeepsParameters)
{
    useThreePresets();
    setPresetProperties ("b", false);
    openBox();
    const auto driveBefore = drive();

    // Removes b.rcp from disk and from the list, then clears the name and flag while the
    // parameters keep b's values.
    box->deleteSelectedPreset();

    EXPECT_FALSE (presetFolder().getChildFile ("b.rcp").exists());
    EXPECT_EQ (listedPresets(), juce::StringArray ({ "a.rcp", "c.rcp" }));
    EXPECT_EQ (box->getText(), "");
    EXPECT_EQ (box->getSelectedItemIndex(), -1);
    EXPECT_EQ (currentName(), "");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    pumpMessages (100);
    EXPECT_EQ (loads.count, 0);
    EXPECT_EQ (drive(), driveBefore);
}

TEST_F (PresetBoxTest, DeleteWhileTheNameIsMarkedDoesNothing)
{
    useThreePresets();
    setPresetProperties ("b", true);
    openBox();

    // A marked name has no selected item, as shown above, so Delete has no file to act on.
    box->deleteSelectedPreset();

    EXPECT_TRUE (presetFolder().getChildFile ("b.rcp").existsAsFile());
    EXPECT_EQ (currentName(), "b");
    EXPECT_EQ (modifiedFlag(), juce::var (true));
}

TEST_F (PresetBoxTest, ParameterChangesMarkThePresetModifiedOnlyWhileABoxExists)
{
    // With no box open, a flushed change leaves the flag false.
    setParameter (ParameterIds::driveKnob, 0.4f);
    parameters().copyState();
    EXPECT_EQ (modifiedFlag(), juce::var (false));

    openBox();
    setParameter (ParameterIds::driveKnob, 0.6f);
    // The flag is raised only when the state flushes the change, which happens on the message
    // loop, hence the pumping.
    EXPECT_TRUE (pumpUntil ([&] { return modifiedFlag() == juce::var (true); })) << "raised at the state's own flush";
    EXPECT_EQ (box->getText(), "Default") << "the marker waits for the next rebuild";
    box->updatePresetList();
    EXPECT_EQ (box->getText(), "Default*");

    // Destroying the box stops the marking; the later flush leaves the flag false.
    box.reset();
    setPresetProperties ("Default", false);
    setParameter (ParameterIds::driveKnob, 0.7f);
    parameters().copyState();
    EXPECT_EQ (modifiedFlag(), juce::var (false));
}

// A host may save on a thread of its own, which flushes pending parameter
// values into the tree there: the box marks the preset modified on the
// message thread, never on the host's.
TEST_F (PresetBoxTest, AChangeFlushedByASaveOnAHostThreadIsMarkedOnTheMessageThread)
{
    openBox();
    setParameter (ParameterIds::driveKnob, 0.6f);
    // The host's save runs on its own thread and flushes the change there. Right after join the
    // flag must still be false; it is raised only once messages are pumped.
    std::thread saving ([this] {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
    });
    saving.join();
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_TRUE (pumpUntil ([&] { return modifiedFlag() == juce::var (true); }));
}

// The load itself writes back values the parameters round to their steps
// (here a "Drive" off its step), which must not count as a change by the user.
TEST_F (PresetBoxTest, LoadingFromTheBoxKeepsTheFlagTheFileHolds)
{
    useThreePresets();
    const auto b = presetFolder().getChildFile ("b.rcp");
    auto tree = juce::ValueTree::readFromData (contentOf (b).getData(), contentOf (b).getSize());
    // Writes a drive value off its step into b.rcp. Loading it rounds the value and writes the
    // rounded value back, which must not mark the preset.
    tree.getChildWithProperty ("id", ParameterIds::driveKnob).setProperty ("value", 0.123456, nullptr);
    juce::MemoryOutputStream offStep;
    tree.writeToStream (offStep);
    ASSERT_TRUE (b.replaceWithData (offStep.getData(), offStep.getDataSize()));
    setPresetProperties ("a", false);
    openBox();

    box->selectNextPreset();
    pumpUntilLoaded (1);
    pumpMessages (700); // past the parameter state's slowest flush

    EXPECT_EQ (currentName(), "b");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
}

TEST_F (PresetBoxTest, FollowsTheTreeAHostRestores)
{
    useThreePresets();
    setPresetProperties ("a", false);
    openBox();

    // Builds a copy of the current state with the given name and flag and passes it through
    // setStateInformation, as a host restore would.
    const auto restoreHostState = [this] (const juce::String& name, bool modified)
    {
        auto tree = state().createCopy();
        tree.setProperty ("Current_Selected_Preset", name, nullptr);
        tree.setProperty ("Preset_Has_Been_Modified", modified, nullptr);
        juce::MemoryOutputStream chunk;
        tree.writeToStream (chunk);
        processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getDataSize()));
    };

    restoreHostState ("a", true);
    // After a restore of a with the flag set, Delete still removes a.rcp and then clears both the
    // name and the flag.
    box->deleteSelectedPreset();
    EXPECT_FALSE (presetFolder().getChildFile ("a.rcp").exists());
    EXPECT_EQ (currentName(), "");
    EXPECT_EQ (modifiedFlag(), juce::var (false));

    // The restored name matches no file; the save that follows must still take the name Z.
    restoreHostState ("Restored", true);
    dialogs.saveAnswer = presetFolder().getChildFile ("Z.rcp");
    box->savePresetAs();
    EXPECT_EQ (box->getText(), "Z");
    EXPECT_EQ (currentName(), "Z");
}

// A preset removed since the list was built asks for a file. The file chosen
// is then shown as any load is, also when the host restored a state while
// the question was up; a cancelled question leaves the box on the preset
// still loaded.
TEST_F (PresetBoxTest, APresetRemovedSinceTheListWasBuiltAsksForAFileAndShowsTheOneLoaded)
{
    useThreePresets();
    const auto warm = writePreset ("Warm.rcp", 0.7f);

    struct Case
    {
        const char* what;
        juce::File answer;
        bool hostRestores;
        const char* shown;
        float driveAfter;
    };
    const Case cases[] = {
        { "a file chosen", warm, false, "Warm", 0.7f },
        { "a file chosen after the host restored a state", warm, true, "Warm", 0.7f },
        { "the question cancelled", {}, false, "a", 0.1f },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        // Gone.rcp is written each round and deleted after the box has listed it, so selecting it
        // finds a stale entry.
        const auto gone = writePreset ("Gone.rcp", 0.5f);
        setPresetProperties ("a", false);
        // The box is destroyed before a loads through the manager, so the new box opens on a
        // loaded a with drive 0.1.
        box.reset();
        ASSERT_TRUE (manager().loadPreset (presetFolder().getChildFile ("a.rcp"), nullptr));
        openBox();
        ASSERT_TRUE (gone.deleteFile());
        // Clears the counters so that the arranging load is not counted.
        loads.count = 0;
        dialogs.openQuestions = 0;
        dialogs.openAnswer = testCase.answer;
        if (testCase.hostRestores)
        {
            // While the open question is up, the scripted dialog restores c's bytes as host state,
            // which counts as one more load.
            dialogs.actDuring = ScriptedDialogs::Question::open;
            dialogs.actWhileUp = [this]
            {
                const auto chunk = contentOf (presetFolder().getChildFile ("c.rcp"));
                processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
            };
        }

        box->setSelectedItemIndex (manager().getPresets().indexOf (gone), juce::sendNotificationAsync);
        EXPECT_TRUE (pumpUntil ([&] { return dialogs.openQuestions == 1; }));
        pumpMessages (100);

        // A chosen file with a host restore gives 2 loads, a chosen file alone gives 1, and a
        // cancelled question gives 0.
        EXPECT_EQ (loads.count, (testCase.answer != juce::File() ? 1 : 0) + (testCase.hostRestores ? 1 : 0));
        EXPECT_NEAR (drive(), testCase.driveAfter, 1e-5f);
        EXPECT_EQ (currentName(), testCase.shown);
        EXPECT_EQ (box->getText(), testCase.shown);
        // The stale entry is gone from the list, and the selection is the file now shown.
        EXPECT_EQ (listedPresets().indexOf ("Gone.rcp"), -1) << "the list was read again from the disk";
        EXPECT_EQ (box->getSelectedItemIndex(), listedPresets().indexOf (juce::String (testCase.shown) + ".rcp"));
        EXPECT_GE (box->getSelectedItemIndex(), 0);
    }
}

// Refreshing the list never loads a preset, so a save that stores nothing
// keeps the edit the user made, whether or not it is marked.
TEST_F (PresetBoxTest, ASaveThatStoresNothingKeepsTheSoundAsItIs)
{
    ASSERT_TRUE (presetFolder().getChildFile ("Default.rcp").deleteFile());
    const auto warm = writePreset ("Warm.rcp", 0.3f);
    const auto warmBytes = contentOf (warm);

    struct Case
    {
        const char* what;
        juce::File answer;
        bool overwrite;
        bool failWrite;
        int failures;
    };
    // A failed write, a cancelled dialog and a declined overwrite each store nothing. Only the
    // failed write reports one failure.
    const Case cases[] = {
        { "a failed write over the preset", warm, true, true, 1 },
        { "a cancelled dialog", {}, true, false, 0 },
        { "a declined overwrite", warm, false, false, 0 },
    };

    for (const bool marked : { true, false })
        for (const auto& testCase : cases)
        {
            SCOPED_TRACE (juce::String (testCase.what) + (marked ? ", marked" : ", unmarked"));
            dialogs.failures.clear();
            // With no box open, the parameter changes below do not mark the preset.
            box.reset(); // the window is closed
            setParameter (ParameterIds::driveKnob, 0.3f);
            parameters().copyState();
            // Set after the flush, so Warm starts unmarked with a drive equal to its file's 0.3.
            setPresetProperties ("Warm", false);

            // Unmarked: the host moved the knob while the window was closed.
            if (! marked)
            {
                // The host moves the knob while no box exists, so the sound differs from the file
                // even though the flag stays false.
                setParameter (ParameterIds::driveKnob, 0.9f);
                parameters().copyState();
            }
            openBox();
            if (marked)
            {
                setParameter (ParameterIds::driveKnob, 0.9f);
                ASSERT_TRUE (pumpUntil ([&] { return modifiedFlag() == juce::var (true); }));
            }
            loads.count = 0;

            dialogs.saveAnswer = testCase.answer;
            dialogs.overwriteAnswer = testCase.overwrite;
            // While the limit exists, the write over Warm.rcp fails; it is released right after
            // the save.
            std::optional<FileSizeLimit> limit;
            if (testCase.failWrite)
                limit.emplace (8);
            box->savePresetAs();
            limit.reset();
            pumpMessages (100);

            // No load may follow: the drive keeps 0.9, the file keeps its bytes, and the name and
            // flag stay as they were.
            EXPECT_EQ (loads.count, 0);
            EXPECT_NEAR (drive(), 0.9f, 1e-5f);
            EXPECT_EQ (contentOf (warm), warmBytes);
            EXPECT_EQ (currentName(), "Warm");
            EXPECT_EQ (modifiedFlag(), juce::var (marked));
            EXPECT_EQ (dialogs.failures.size(), testCase.failures);
        }
}

// A preset that does not load leaves the state, the name, the mark and the
// box as they were, with the list on the preset still loaded, and says so.
TEST_F (PresetBoxTest, AFileThatDoesNotLoadLeavesTheBoxOnTheLoadedPresetAndTellsTheUser)
{
    useThreePresets();
    // 300 seeded random bytes form a file that is not a valid preset; Empty.rcp has zero bytes.
    juce::MemoryBlock randomBytes (300);
    juce::Random (7).fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());
    const auto broken = presetFolder().getChildFile ("Broken.rcp");
    ASSERT_TRUE (broken.replaceWithData (randomBytes.getData(), randomBytes.getSize()));
    const auto empty = presetFolder().getChildFile ("Empty.rcp");
    ASSERT_TRUE (empty.create());

    for (const bool marked : { false, true })
        for (const auto& file : { broken, empty })
        {
            SCOPED_TRACE (file.getFileName() + (marked ? ", marked" : ", unmarked"));
            dialogs.failures.clear();
            setPresetProperties ("b", marked);
            openBox();
            const auto stateBefore = currentState();
            const auto shownBefore = box->getText();
            const auto selectedBefore = box->getSelectedItemIndex();

            box->setSelectedItemIndex (listedPresets().indexOf (file.getFileName()), juce::sendNotificationAsync);
            // Failures are reported through the scripted dialogs, and the message must name the
            // file's full path.
            EXPECT_TRUE (pumpUntil ([&] { return dialogs.failures.size() == 1; }));
            pumpMessages (100);

            EXPECT_EQ (currentState(), stateBefore);
            EXPECT_EQ (box->getText(), shownBefore);
            EXPECT_EQ (box->getText(), marked ? "b*" : "b");
            EXPECT_EQ (box->getSelectedItemIndex(), selectedBefore);
            // Marked, b has no selected item (-1); unmarked, its item stays selected.
            EXPECT_EQ (box->getSelectedItemIndex(), marked ? -1 : listedPresets().indexOf ("b.rcp"));
            ASSERT_EQ (dialogs.failures.size(), 1);
            EXPECT_TRUE (dialogs.failures[0].contains (file.getFullPathName()));
            EXPECT_EQ (loads.count, 0);
        }

    // A good preset still loads.
    box->setSelectedItemIndex (listedPresets().indexOf ("c.rcp"), juce::sendNotificationAsync);
    pumpUntilLoaded (1);
    EXPECT_NEAR (drive(), 0.3f, 1e-5f);
    EXPECT_EQ (box->getText(), "c");
}

#if JUCE_LINUX || JUCE_MAC
TEST_F (PresetBoxTest, ADeleteThatFailsChangesNothingAndTellsTheUser)
{
    useThreePresets();
    const auto locked = presetFolder().getChildFile ("Locked");
    writePreset ("Locked/Held.rcp", 0.4f);
    // Makes Locked read-only so that removing Held.rcp fails. If a probe file can still be created
    // there, the permission does not bind this user and the test is skipped.
    ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);
    const auto probe = locked.getChildFile ("probe");
    if (probe.create())
    {
        probe.deleteFile();
        // Restores write permission so that the folder can be removed afterwards.
        chmod (locked.getFullPathName().toRawUTF8(), 0755);
        GTEST_SKIP() << "this user may delete in a read-only folder";
    }

    setPresetProperties ("Held", false);
    openBox();
    ASSERT_EQ (box->getSelectedItemIndex(), listedPresets().indexOf ("Locked/Held.rcp"));

    box->deleteSelectedPreset();

    EXPECT_TRUE (locked.getChildFile ("Held.rcp").existsAsFile());
    EXPECT_EQ (currentName(), "Held");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_EQ (box->getText(), "Held");
    ASSERT_EQ (dialogs.failures.size(), 1);
    EXPECT_TRUE (dialogs.failures[0].contains (locked.getChildFile ("Held.rcp").getFullPathName()));
    // Restores write permission for cleanup.
    chmod (locked.getFullPathName().toRawUTF8(), 0755);
}
#endif

// With one name in two folders, Delete removes the preset that is loaded,
// never the other one; where only the name is known it removes neither.
TEST_F (PresetBoxTest, WithOneNameInTwoFoldersDeleteActsOnTheLoadedFileOnly)
{
    const auto top = presetFolder().getChildFile ("A.rcp");
    const auto drums = presetFolder().getChildFile ("Drums/A.rcp");

    // Opens a box, selects the given file by its list index, and waits for that single load.
    const auto loadFromMenu = [this] (const juce::File& file)
    {
        openBox();
        box->setSelectedItemIndex (manager().getPresets().indexOf (file), juce::sendNotificationAsync);
        EXPECT_TRUE (pumpUntil ([&] { return loads.count == 1; }));
    };
    // Passes the current state back as a host restore; after this only the name A is known, not
    // which folder it came from.
    const auto restoreHostState = [this]
    {
        const auto chunk = currentState();
        processor->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    };

    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        juce::File deleted; // the invalid File: neither
    };
    const Case cases[] = {
        { "loaded from the top level", [&] { loadFromMenu (top); }, top },
        { "loaded from the sub-folder", [&] { loadFromMenu (drums); }, drums },
        { "saved at the top level", [&] { manager().savePreset (nullptr, top); }, top },
        { "saved in the sub-folder", [&] { manager().savePreset (nullptr, drums); }, drums },
        { "restored by the host after a load", [&] { loadFromMenu (top); restoreHostState(); }, {} },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        writePreset ("A.rcp", 0.1f);
        writePreset ("Drums/A.rcp", 0.2f);
        dialogs.failures.clear();
        loads.count = 0;

        testCase.arrange();
        // Reopens the box, so it must find the loaded file again from the state and not from
        // anything an old box remembered.
        box.reset();
        openBox(); // the window closed and opened again

        EXPECT_EQ (box->getText(), "A");
        // With no item selected, the index is -1, and a juce::Array returns a default File for an
        // index out of range, which matches the "neither" case.
        const auto selected = manager().getPresets()[box->getSelectedItemIndex()];
        EXPECT_EQ (selected, testCase.deleted);

        box->deleteSelectedPreset();
        for (const auto& file : { top, drums })
            EXPECT_EQ (file.existsAsFile(), file != testCase.deleted) << file.getFullPathName();
        // Deleting with neither file known removes nothing and reports one failure.
        EXPECT_EQ (dialogs.failures.size(), testCase.deleted == juce::File() ? 1 : 0);
    }

    // With neither ticked, Next starts from the first item, as with no selection.
    loads.count = 0;
    // After the last case both files exist. Drums/A.rcp is listed first because sub-folders come
    // first, so Next loads it with drive 0.2.
    box->selectNextPreset();
    EXPECT_TRUE (pumpUntil ([&] { return loads.count == 1; }));
    EXPECT_EQ (box->getSelectedItemIndex(), 0);
    EXPECT_NEAR (drive(), 0.2f, 1e-5f) << "Drums/A.rcp, listed first";
}

} // namespace
