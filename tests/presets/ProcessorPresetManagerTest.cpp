/*
 * Exercises the processor's preset manager from end to end: the Default preset written when a
 * processor is built, saves through scripted dialogs to new files, links and places that refuse a
 * write, and loads of preset files and host state, well-formed or not. Every test gets a fresh
 * PresetTest fixture with its own temporary home, scripted dialogs and load counter, so files,
 * answers and counts start clean. A save is judged by comparing the file's bytes with
 * getStateInformation and by the tree's name and modified properties. A load is judged by
 * parameter values and the load counter. Folder snapshots taken before and after show that a
 * failed operation wrote nothing.
 */
#include "PresetTestSupport.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

// On bytes that are no tree, the result is an invalid tree, and the property reads made on it in
// the tests give void values.
juce::ValueTree treeIn (const juce::MemoryBlock& bytes)
{
    return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
}

// A state whose root holds, after its own properties, the extra ones as given:
// names as raw bytes, repeats included, which a tree cannot hold, so the root
// is written by hand.
juce::MemoryBlock withRootProperties (const juce::ValueTree& state,
                                      const std::vector<std::pair<std::string, juce::var>>& extra)
{
    // Follows the layout of ValueTree::writeToStream (type, property count, each name and value,
    // child count, children). The test at the refusal cases checks that with no extras the result
    // matches getStateInformation byte for byte.
    juce::MemoryOutputStream out;
    out.writeString (state.getType().toString());
    // The count covers the extras too, so the reader takes each of them as a root property rather
    // than as the start of the children.
    out.writeCompressedInt (state.getNumProperties() + static_cast<int> (extra.size()));
    for (int i = 0; i < state.getNumProperties(); ++i)
    {
        const auto name = state.getPropertyName (i);
        out.writeString (name.toString());
        state[name].writeToStream (out);
    }
    for (const auto& [name, value] : extra)
    {
        // The std::string's own bytes go out as given, followed by the zero that ends a name in
        // the stream, so names such as "blob\xc0\x80" reach the reader unchanged.
        out.write (name.c_str(), name.size() + 1);
        value.writeToStream (out);
    }
    // Children follow all properties in their stored order, as the reader expects.
    out.writeCompressedInt (state.getNumChildren());
    for (const auto& child : state)
        child.writeToStream (out);
    return out.getMemoryBlock();
}

// Only names the suite; the processor, home, dialogs and load counter all come from PresetTest.
class ProcessorPresetManagerTest : public PresetTest
{
};

// The fixture's processor has already run, so Default.rcp must be present before the test does
// anything.
TEST_F (ProcessorPresetManagerTest, NewInstanceCreatesTheFolderAndWritesTheDefaultPresetFromItsState)
{
    const auto defaultPreset = presetFolder().getChildFile ("Default.rcp");
    ASSERT_TRUE (defaultPreset.existsAsFile());
    // The Default preset is exactly the state a host would get, so host chunks and preset files
    // stay interchangeable.
    EXPECT_EQ (contentOf (defaultPreset), currentState());

    const auto tree = treeIn (contentOf (defaultPreset));
    EXPECT_EQ (tree.getType().toString(), "Vellum");
    EXPECT_EQ (tree["Current_Selected_Preset"].toString(), "Default");
    EXPECT_EQ (tree["Preset_Has_Been_Modified"], juce::var (false));

    // Each parameter must carry an ID and a child with that "id", whose "value" holds the default
    // in real units: the normalized default passed through the parameter's range.
    for (auto* parameter : processor->getParameters())
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ASSERT_NE (withId, nullptr);
        const auto child = tree.getChildWithProperty ("id", withId->getParameterID());
        ASSERT_TRUE (child.isValid()) << withId->getParameterID();
        EXPECT_FLOAT_EQ (static_cast<float> (child["value"]),
                         parameters().getParameterRange (withId->getParameterID()).convertFrom0to1 (parameter->getDefaultValue()))
            << withId->getParameterID();
    }
}

// Default.rcp is overwritten with text, whose trailing zero is included because sizeof counts it.
// A second processor must keep those bytes and still start as "Default", unmodified.
TEST_F (ProcessorPresetManagerTest, NewInstanceStartsAsDefaultAndLeavesAChangedDefaultPresetAlone)
{
    const auto defaultPreset = presetFolder().getChildFile ("Default.rcp");
    const char changedBytes[] = "the user's own default";
    ASSERT_TRUE (defaultPreset.replaceWithData (changedBytes, sizeof (changedBytes)));
    // Sets the first processor's properties to "Other" and true, so a second processor that copied
    // them, or read them from disk, would show it.
    setPresetProperties ("Other", true);

    auto second = std::make_unique<GuipluginAudioProcessor>();

    EXPECT_EQ (contentOf (defaultPreset), juce::MemoryBlock (changedBytes, sizeof (changedBytes)));
    const auto& secondState = second->getValueTreeState()->state;
    EXPECT_EQ (secondState["Current_Selected_Preset"].toString(), "Default");
    EXPECT_EQ (secondState["Preset_Has_Been_Modified"], juce::var (false));
}

// A folder stands where Default.rcp belongs. The second processor must neither remove it nor
// replace it with a file.
TEST_F (ProcessorPresetManagerTest, AFolderNamedLikeTheDefaultPresetIsNeitherReplacedNorRemoved)
{
    const auto defaultPreset = presetFolder().getChildFile ("Default.rcp");
    ASSERT_TRUE (defaultPreset.deleteFile());
    ASSERT_TRUE (defaultPreset.createDirectory());

    auto second = std::make_unique<GuipluginAudioProcessor>();

    EXPECT_TRUE (defaultPreset.isDirectory());
    // No file at all may appear in the preset folder, Default.rcp under another name included. The
    // search counts files only, one level deep.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false).size(), 0);
}

#if ! JUCE_WINDOWS
// Clearing "read-only" on a POSIX folder would make it writable by everyone.
TEST_F (ProcessorPresetManagerTest, DocumentsFolderKeepsItsPermissions)
{
    // The documents folder is set to 0755 before a processor creates the preset folder inside it.
    const auto documents = home.documents().getFullPathName().toStdString();
    ASSERT_EQ (chmod (documents.c_str(), 0755), 0);

    auto second = std::make_unique<GuipluginAudioProcessor>();

    struct stat info {};
    ASSERT_EQ (stat (documents.c_str(), &info), 0);
    // Only the permission bits are compared. Masking with 0777 drops the file-type bits of
    // st_mode.
    EXPECT_EQ (info.st_mode & 0777, 0755u);
}
#endif

TEST_F (ProcessorPresetManagerTest, SaveRecordsTheFileNameAndWritesExactlyTheStateBytes)
{
    setParameter (ParameterIds::driveKnob, 0.5f);
    parameters().copyState(); // let the tree take the new value now
    setPresetProperties ("Old", true);

    const auto file = presetFolder().getChildFile ("Punchy.rcp");
    manager().savePreset (nullptr, file);

    // The recorded name is the file name without ".rcp", and a successful save clears the modified
    // mark.
    EXPECT_EQ (currentName(), "Punchy");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_EQ (contentOf (file), currentState());
    EXPECT_EQ (dialogs.saveQuestions, 0);
}

TEST_F (ProcessorPresetManagerTest, SaveOverAnExistingPresetLeavesOnlyTheNewBytes)
{
    const auto file = presetFolder().getChildFile ("Old.rcp");
    // 4096 zero bytes are longer than the state, so a save that only overwrote the front of the
    // file would leave a zero tail and fail the byte comparison.
    juce::MemoryBlock longerJunk (4096, true);
    ASSERT_TRUE (file.replaceWithData (longerJunk.getData(), longerJunk.getSize()));

    manager().savePreset (nullptr, file);

    EXPECT_EQ (contentOf (file), currentState());
    // Exactly two files must be present: no temporary or backup file may remain beside the preset.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false).size(), 2) << "Default.rcp and Old.rcp alone";
}

#if JUCE_LINUX || JUCE_MAC
// The longest file name, in bytes, the disk takes in a folder.
int nameLimitIn (const juce::File& folder)
{
    // Asks the file system for the longest name it takes in that folder, as a byte count.
    return static_cast<int> (pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX));
}

// A folder the test's user cannot write to, or the invalid File where the
// user writes anywhere (a privileged user does).
juce::File makeReadOnlyFolder (const juce::File& folder)
{
    // Mode 0555 removes write access for everyone. If creating the folder or the chmod fails, the
    // invalid File is returned and the read-only case is skipped.
    if (! folder.createDirectory() || chmod (folder.getFullPathName().toRawUTF8(), 0555) != 0)
        return {};
    // The probe shows whether this user can still write there, as a privileged user can. If it
    // can, the probe is removed and the case is skipped.
    const auto probe = folder.getChildFile ("probe");
    if (! probe.create())
        return folder;
    probe.deleteFile();
    return {};
}

// A save that does not write its file leaves the preset's name and mark, and
// everything on disk, as they were, and says so once, naming the file.
TEST_F (ProcessorPresetManagerTest, FailedSaveChangesNothingAndTellsTheUser)
{
    // Keep.rcp is a real preset with a known drive, so the size-limited case can show that its
    // bytes survive a failed overwrite.
    const auto keep = writePreset ("Keep.rcp", 0.25f);
    const auto folderTarget = presetFolder().getChildFile ("Folder.rcp");
    ASSERT_TRUE (folderTarget.createDirectory());
    // With ".rcp" added, the name is one byte over the limit. For a limit of 255, that is 252 "n"s
    // plus 4 bytes, 256 in all.
    const auto overLimit = juce::String::repeatedString ("n", nameLimitIn (presetFolder()) + 1 - 4);

    struct Case
    {
        juce::String what;
        juce::File answer, target;
        bool limitFileSize;
    };
    // The answer is what the save dialog returns, and the target is the path the failure message
    // must name: the answer with ".rcp" added where it lacks it. In the first case the slash makes
    // "Lead 1" a folder that does not exist. The last case fails because an 8-byte file-size limit
    // stops the write.
    std::vector<Case> cases {
        { "into a folder that does not exist", presetFolder().getChildFile ("Lead 1/2"), presetFolder().getChildFile ("Lead 1/2.rcp"), false },
        { "onto a folder", folderTarget, folderTarget, false },
        { "under a name the disk refuses", presetFolder().getChildFile (overLimit), presetFolder().getChildFile (overLimit + ".rcp"), false },
        { "short, over an existing preset", keep, keep, true },
    };
    // Only added where makeReadOnlyFolder found the folder really refuses this user.
    if (const auto locked = makeReadOnlyFolder (presetFolder().getChildFile ("Locked")); locked.exists())
        cases.push_back ({ "into a read-only folder", locked.getChildFile ("Mine"), locked.getChildFile ("Mine.rcp"), false });

    setParameter (ParameterIds::driveKnob, 0.75f);
    parameters().copyState();
    setPresetProperties ("Mine", true);
    // The snapshot covers the whole documents folder, so a leftover temporary file or a partial
    // write anywhere under it fails the comparison.
    const auto filesBefore = snapshotOf (home.documents());

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        const auto failuresBefore = dialogs.failures.size();
        dialogs.saveAnswer = testCase.answer;

        // The limit, and the ignored SIGXFSZ that goes with it, is lifted straight after the save,
        // so it never touches the other cases or the later checks.
        std::optional<FileSizeLimit> limit;
        if (testCase.limitFileSize)
            limit.emplace (8);
        // An empty File makes the manager ask the scripted save dialog, which answers with this
        // case's file.
        const bool saved = manager().savePreset (nullptr, juce::File());
        limit.reset();

        EXPECT_FALSE (saved);
        EXPECT_EQ (currentName(), "Mine");
        EXPECT_EQ (modifiedFlag(), juce::var (true));
        EXPECT_TRUE (snapshotOf (home.documents()) == filesBefore);
        // Exactly one failure per case, and its text must hold the full path of the file the save
        // would have written.
        ASSERT_EQ (dialogs.failures.size(), failuresBefore + 1);
        EXPECT_TRUE (dialogs.failures[failuresBefore].contains (testCase.target.getFullPathName()))
            << dialogs.failures[failuresBefore];
    }

    // The same save to a good place records its name and clears the mark.
    dialogs.saveAnswer = presetFolder().getChildFile ("Lead 1 2");
    // Without the slash, the same answer names a plain file in the preset folder, so ".rcp" is
    // added and the save succeeds.
    EXPECT_TRUE (manager().savePreset (nullptr, juce::File()));
    EXPECT_EQ (currentName(), "Lead 1 2");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_EQ (contentOf (presetFolder().getChildFile ("Lead 1 2.rcp")), currentState());
    // The good save reported nothing, so the failures still number one per case.
    EXPECT_EQ (dialogs.failures.size(), static_cast<int> (cases.size()));
    // Gives write access back to Locked, which otherwise stays at 0555 once its case has run.
    chmod (presetFolder().getChildFile ("Locked").getFullPathName().toRawUTF8(), 0755);
}

// The temporary file beside a preset never needs a longer name than the
// preset's own, counted in bytes.
TEST_F (ProcessorPresetManagerTest, NamesUpToTheDiskLimitSave)
{
    // Each name is sized so that with ".rcp" added it takes 230 bytes, 235 bytes, or exactly the
    // limit. The repeated two-byte sequence, (limit - 4) / 2 times, stays within the limit: for
    // 255 that is 125 repeats, 250 bytes plus 4.
    const int limit = nameLimitIn (presetFolder());
    const juce::String names[] = {
        juce::String::repeatedString ("n", 230 - 4),
        juce::String::repeatedString ("n", 235 - 4),
        juce::String::repeatedString ("n", limit - 4),
        juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xbc"), (limit - 4) / 2),
        "x",
    };

    for (const auto& name : names)
    {
        // The trace shows a name's byte length rather than hundreds of repeated characters.
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        dialogs.saveAnswer = presetFolder().getChildFile (name);
        EXPECT_TRUE (manager().savePreset (nullptr, juce::File()));
        EXPECT_EQ (currentName(), name);
        EXPECT_EQ (contentOf (presetFolder().getChildFile (name + ".rcp")), currentState());
    }
    EXPECT_TRUE (dialogs.failures.isEmpty());
    // Default.rcp plus one file per name makes six. A temporary file left by any save would raise
    // the count.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false).size(), 1 + std::size (names))
        << "no temporary file is left behind";
}

// Snare.rcp in the preset folder links to the shared file outside it, and "Snare again.rcp" links
// to that link. A save through either one must write the shared file and leave both links standing
// as links.
TEST_F (ProcessorPresetManagerTest, SavingOverALinkedPresetWritesWhereTheLinkPointsAndKeepsTheLink)
{
    const auto shared = home.documents().getChildFile ("Shared/Snare.rcp");
    ASSERT_TRUE (shared.getParentDirectory().createDirectory());
    ASSERT_TRUE (shared.replaceWithText ("the shared preset's old bytes"));
    const auto link = presetFolder().getChildFile ("Snare.rcp");
    ASSERT_TRUE (shared.createSymbolicLink (link, false));
    const auto linkToLink = presetFolder().getChildFile ("Snare again.rcp");
    ASSERT_TRUE (link.createSymbolicLink (linkToLink, false));

    // The second pass saves through two links, and its different drive proves the shared file was
    // rewritten again.
    for (const auto& [savedAs, drive] : { std::pair { link, 0.6f }, std::pair { linkToLink, 0.7f } })
    {
        SCOPED_TRACE (savedAs.getFileName());
        setParameter (ParameterIds::driveKnob, drive);
        parameters().copyState();

        EXPECT_TRUE (manager().savePreset (nullptr, savedAs));

        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_TRUE (linkToLink.isSymbolicLink());
        EXPECT_EQ (contentOf (shared), currentState());
        // The shared file's folder still holds that one file, so no temporary file was left beside
        // the real target.
        EXPECT_EQ (shared.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1);
        // Default.rcp and the two links make three, so no file was written in place of a link.
        EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false).size(), 3);
    }
}

// The preset folder links to a shared library, in which a preset is a
// relative link that climbs out of its folder. The system reads that link
// from the library, not from the preset folder the path came through, where
// a preset of the same relative name must keep its own bytes.
TEST_F (ProcessorPresetManagerTest, SavingOverARelativeLinkInALinkedFolderWritesWhatTheSystemResolves)
{
    // The preset folder's Factory is a link to Library/Factory. In it, Warm.rcp holds
    // "../common/Warm.rcp". The system resolves the ".." from Library/Factory and reaches
    // Library/common/Warm.rcp. Joining that text to the path through the preset folder would reach
    // presetFolder/common/Warm.rcp, where the decoy sits.
    const auto library = home.documents().getChildFile ("Library");
    const auto shared = library.getChildFile ("common/Warm.rcp");
    ASSERT_TRUE (library.getChildFile ("Factory").createDirectory());
    ASSERT_TRUE (shared.getParentDirectory().createDirectory());
    ASSERT_TRUE (shared.replaceWithText ("the shared preset's old bytes"));
    // The link is created at the preset folder's "Factory" and points at the library's folder.
    ASSERT_TRUE (library.getChildFile ("Factory").createSymbolicLink (presetFolder().getChildFile ("Factory"), false));
    const auto link = presetFolder().getChildFile ("Factory/Warm.rcp");
    ASSERT_TRUE (juce::File::createSymbolicLink (link, "../common/Warm.rcp", false));
    // The decoy is a real preset with drive 0.11, so a save that went to the wrong place would
    // visibly change its bytes.
    const auto decoy = writePreset ("common/Warm.rcp", 0.11f);
    const auto decoyBytes = contentOf (decoy);

    setParameter (ParameterIds::driveKnob, 0.25f);
    parameters().copyState();
    EXPECT_TRUE (manager().savePreset (nullptr, link));

    EXPECT_EQ (contentOf (shared), currentState());
    EXPECT_EQ (contentOf (decoy), decoyBytes);
    // The link inside the library must still be a link after the save, not a plain file.
    EXPECT_TRUE (library.getChildFile ("Factory/Warm.rcp").isSymbolicLink());
    EXPECT_TRUE (dialogs.failures.isEmpty());
    EXPECT_EQ (shared.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1)
        << "no temporary file is left behind";

    // Loading it back gives the new preset.
    setParameter (ParameterIds::driveKnob, 0.5f);
    parameters().copyState();
    // Loading through the same link reads the shared file, so drive goes from 0.5 back to 0.25.
    EXPECT_TRUE (manager().loadPreset (link, nullptr));
    EXPECT_NEAR (drive(), 0.25f, 1e-5f);
}

// The system opens no file through a loop of links or a chain longer than
// it follows: such a save fails as any other, leaves every link and file as
// it was, and keeps the preset's name and mark. A chain as long as the
// system follows saves to its end.
TEST_F (ProcessorPresetManagerTest, SavingThroughLinksSavesOnlyWhereTheSystemResolvesThem)
{
    // Every case works under the documents folder, which holds both the preset folder and the
    // chain's own folder.
    const auto documents = home.documents();
    const auto chainFolder = documents.getChildFile ("Chain");
    const auto end = chainFolder.getChildFile ("End.rcp");
    const auto link = [] (const juce::File& at, const juce::String& target)
    {
        EXPECT_TRUE (juce::File::createSymbolicLink (at, target, false)) << at.getFullPathName();
        return at;
    };
    // Chain links are named L1.rcp, L2.rcp and so on inside the chain folder.
    const auto chainLink = [&] (int i) { return chainFolder.getChildFile ("L" + juce::String (i) + ".rcp"); };
    // From the preset folder through the chain's folder to a preset file there.
    const auto chainOf = [&] (int links)
    {
        EXPECT_TRUE (chainFolder.createDirectory());
        EXPECT_TRUE (end.replaceWithText ("the last file's old bytes"));
        auto target = end.getFileName();
        // Builds the links back to front, each naming the next by file name only. For chainOf(3):
        // L2.rcp points to End.rcp, L1.rcp to L2.rcp, and Chain.rcp in the preset folder to L1.rcp
        // by full path, which makes three links before End.rcp.
        for (int i = links - 1; i > 0; --i)
            target = link (chainLink (i), target).getFileName();
        return link (presetFolder().getChildFile ("Chain.rcp"), chainFolder.getChildFile (target).getFullPathName());
    };

    struct Case
    {
        const char* what;
        std::function<juce::File()> makeLinks; // gives the file saved over
        bool resolves;
    };
    const Case cases[] = {
        { "a link to itself", [&] { return link (presetFolder().getChildFile ("Self.rcp"), "Self.rcp"); }, false },
        { "a loop of two, across folders",
          [&]
          {
              const auto first = presetFolder().getChildFile ("Loop.rcp");
              link (documents.getChildFile ("Loop again.rcp"), first.getRelativePathFrom (documents));
              return link (first, documents.getChildFile ("Loop again.rcp").getFullPathName());
          },
          false },
        { "a loop of three",
          [&]
          {
              link (presetFolder().getChildFile ("M2.rcp"), "M3.rcp");
              link (presetFolder().getChildFile ("M3.rcp"), "M1.rcp");
              return link (presetFolder().getChildFile ("M1.rcp"), "M2.rcp");
          },
          false },
        { "a chain one link longer than the system follows", [&] { return chainOf (41); }, false },
        { "a chain of 45 links", [&] { return chainOf (45); }, false },
        { "a chain as long as the system follows", [&] { return chainOf (40); }, true },
    };

    // Runs the cases in turn, each building its links from scratch.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        // Each case starts with empty documents and only the preset folder re-created, so no link
        // from an earlier case stays behind.
        ASSERT_TRUE (documents.deleteRecursively());
        ASSERT_TRUE (presetFolder().createDirectory());
        const auto savedAs = testCase.makeLinks();
        // Checks before saving that the system itself opens the file exactly when the case expects
        // it, so each case's expectation rests on the system's behaviour and not only on its
        // label.
        ASSERT_EQ (savedAs.existsAsFile(), testCase.resolves) << "the system opens the file through the links";
        setParameter (ParameterIds::driveKnob, 0.6f);
        parameters().copyState();
        setPresetProperties ("Warm", true);
        dialogs.failures.clear();
        const auto before = snapshotOf (documents);

        // The drive, the name "Warm" and the modified mark are set first, so both outcomes can be
        // checked against known values.
        EXPECT_EQ (manager().savePreset (nullptr, savedAs), testCase.resolves);

        EXPECT_EQ (dialogs.failures.size(), testCase.resolves ? 0 : 1);
        if (testCase.resolves)
        {
            EXPECT_EQ (contentOf (end), currentState());
            // The name comes from Chain.rcp, the file the save was given, not from End.rcp, the
            // file that was written.
            EXPECT_EQ (currentName(), "Chain");
            EXPECT_TRUE (savedAs.isSymbolicLink());
            // L1 to L39 are all the chain links of chainOf(40). Each must remain a link after the
            // save.
            for (int i = 1; i < 40; ++i)
                EXPECT_TRUE (chainLink (i).isSymbolicLink()) << i;
        }
        else
        {
            EXPECT_EQ (snapshotOf (documents), before) << "nothing on disk changed";
            EXPECT_EQ (currentName(), "Warm");
            EXPECT_EQ (modifiedFlag(), juce::var (true));
        }
    }
}

// A host scanning or loading the plug-in must see no dialog, and the
// plug-in plays without its Default preset.
TEST_F (ProcessorPresetManagerTest, ADefaultPresetThatCannotBeWrittenIsQuietAndThePluginStillPlays)
{
    // A plain file now occupies the preset folder's path, so neither the folder nor Default.rcp
    // can be created.
    ASSERT_TRUE (presetFolder().deleteRecursively());
    ASSERT_TRUE (presetFolder().replaceWithText ("a file where the preset folder should be"));
    const auto windowsBefore = juce::TopLevelWindow::getNumTopLevelWindows();

    auto second = std::make_unique<GuipluginAudioProcessor>();
    // Lets any dialog the processor posted to the message loop appear before the windows are
    // counted.
    pumpMessages (100);

    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), windowsBefore);
    const auto& secondState = second->getValueTreeState()->state;
    EXPECT_EQ (secondState["Current_Selected_Preset"].toString(), "Default");
    EXPECT_EQ (secondState["Preset_Has_Been_Modified"], juce::var (false));

    // Prepares the processor at 48 kHz with 64-sample blocks, then feeds one stereo block of a
    // 0.25-amplitude sine and requires every output sample to be finite.
    second->setRateAndBufferSizeDetails (48000.0, 64);
    second->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> block (2, 64);
    for (int i = 0; i < block.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            block.setSample (c, i, 0.25f * std::sin (0.1f * static_cast<float> (i)));
    juce::MidiBuffer midi;
    second->processBlock (block, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (c, i)));
}
#endif

// The cases build on one another: files written in earlier cases stay, so the third case finds
// both earlier names taken.
TEST_F (ProcessorPresetManagerTest, SaveDialogSuggestsTheFirstFreeNewPresetName)
{
    struct Case
    {
        juce::StringArray existing;
        const char* suggested;
    };
    const Case cases[] = {
        { {}, "New Preset.rcp" },
        { { "New Preset.rcp" }, "New Preset(2).rcp" },
        { { "New Preset.rcp", "New Preset(2).rcp" }, "New Preset(3).rcp" },
    };

    for (const auto& testCase : cases)
    {
        for (const auto& name : testCase.existing)
            writePreset (name, 0.5f);

        // The scripted save answer is the empty File, so each save is cancelled. Only the
        // suggested file and the filter pattern are checked.
        manager().savePreset (nullptr, juce::File());

        EXPECT_EQ (dialogs.suggestedFile, presetFolder().getChildFile (testCase.suggested));
        EXPECT_EQ (dialogs.savePattern, "*.rcp");
    }
}

// The dialog answer is still the empty File, so the dialog is asked once and the save is
// cancelled.
TEST_F (ProcessorPresetManagerTest, CancelledSaveDialogLeavesStateAndFolderUntouched)
{
    setPresetProperties ("Mine", true);
    const auto stateBefore = currentState();
    const auto filesBefore = presetFolder().findChildFiles (juce::File::findFilesAndDirectories, true);

    manager().savePreset (nullptr, juce::File());

    EXPECT_EQ (dialogs.saveQuestions, 1);
    EXPECT_EQ (currentState(), stateBefore);
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFilesAndDirectories, true), filesBefore);
}

// Save dialogs on Linux keep a name typed without the extension, and the
// preset box lists only files that have it.
TEST_F (ProcessorPresetManagerTest, ChosenFileGetsThePresetExtensionWhereItLacksIt)
{
    // The target outside the preset folder shows that the extension is added wherever the file is
    // chosen.
    const auto elsewhere = home.documents().getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());

    struct Case
    {
        juce::File chosen, written;
        juce::String name;
    };
    // The ".rcp" check ignores case, so "Loud.RCP" is kept as it is. Any other extension stays and
    // gets ".rcp" added after it, and the recorded name is everything before that.
    const Case cases[] = {
        { presetFolder().getChildFile ("Warm Bus"), presetFolder().getChildFile ("Warm Bus.rcp"), "Warm Bus" },
        { presetFolder().getChildFile ("Glue.rcp"), presetFolder().getChildFile ("Glue.rcp"), "Glue" },
        { presetFolder().getChildFile ("Loud.RCP"), presetFolder().getChildFile ("Loud.RCP"), "Loud" },
        { presetFolder().getChildFile ("Notes.txt"), presetFolder().getChildFile ("Notes.txt.rcp"), "Notes.txt" },
        { elsewhere.getChildFile ("plain.preset.bak"), elsewhere.getChildFile ("plain.preset.bak.rcp"), "plain.preset.bak" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.chosen.getFileName());
        dialogs.saveAnswer = testCase.chosen;

        manager().savePreset (nullptr, juce::File());

        EXPECT_EQ (currentName(), testCase.name);
        EXPECT_EQ (contentOf (testCase.written), currentState());
        // The chosen path exists only where it is itself the written file, so no file is left
        // under a name lacking the extension.
        EXPECT_EQ (testCase.chosen.existsAsFile(), testCase.chosen == testCase.written);
    }
    // Each target is new, so no save asks about overwriting.
    EXPECT_EQ (dialogs.overwriteQuestions, 0);
}

TEST_F (ProcessorPresetManagerTest, OverwriteQuestionIsAboutTheNameWithTheExtension)
{
    // A file under the typed name itself is not what the save replaces.
    const auto typed = presetFolder().getChildFile ("Warm Bus");
    // A file under the typed name exists, but the save targets "Warm Bus.rcp", so no overwrite
    // question comes and the typed file keeps its text.
    ASSERT_TRUE (typed.replaceWithText ("left by an older save"));
    const auto preset = presetFolder().getChildFile ("Warm Bus.rcp");
    dialogs.saveAnswer = typed;

    manager().savePreset (nullptr, juce::File());
    EXPECT_EQ (dialogs.overwriteQuestions, 0);
    EXPECT_EQ (contentOf (preset), currentState());
    EXPECT_EQ (typed.loadFileAsString(), "left by an older save");

    // Now the preset exists: declining keeps it and the state as they were.
    const auto presetBytes = contentOf (preset);
    setParameter (ParameterIds::driveKnob, 0.75f);
    parameters().copyState();
    setPresetProperties ("Mine", true);
    const auto stateBefore = currentState();
    // Declining must keep the preset's bytes, the raised drive and the "Mine" name and mark.
    dialogs.overwriteAnswer = false;

    manager().savePreset (nullptr, juce::File());
    EXPECT_EQ (dialogs.overwriteQuestions, 1);
    // The question is asked about the file with the extension, not about the typed name.
    EXPECT_EQ (dialogs.overwriteAsked, preset);
    EXPECT_EQ (contentOf (preset), presetBytes);
    EXPECT_EQ (currentState(), stateBefore);

    dialogs.overwriteAnswer = true;
    manager().savePreset (nullptr, juce::File());
    EXPECT_EQ (dialogs.overwriteQuestions, 2);
    EXPECT_EQ (currentName(), "Warm Bus");
    EXPECT_EQ (contentOf (preset), currentState());
}

// Drive and ratio are set and copied into the tree before the save, then changed, and the name and
// mark are altered, so the load must restore all four.
TEST_F (ProcessorPresetManagerTest, SavedPresetLoadsBackWithItsValuesAndName)
{
    setParameter (ParameterIds::driveKnob, 0.5f);
    setParameter (ParameterIds::RatioKnob, 1.0f);
    parameters().copyState();
    const auto file = presetFolder().getChildFile ("Punchy.rcp");
    manager().savePreset (nullptr, file);

    setParameter (ParameterIds::driveKnob, 0.2f);
    setParameter (ParameterIds::RatioKnob, 4.0f);
    setPresetProperties ("Other", true);

    manager().loadPreset (file, nullptr);

    EXPECT_NEAR (drive(), 0.5f, 1e-5f);
    EXPECT_EQ (valueOf (ParameterIds::RatioKnob), 1.0f);
    EXPECT_EQ (currentName(), "Punchy");
    EXPECT_EQ (modifiedFlag(), juce::var (false));
    EXPECT_EQ (dialogs.openQuestions, 0);
}

TEST_F (ProcessorPresetManagerTest, RenamedPresetLoadsTheNameStoredInside)
{
    const auto original = writePreset ("Before.rcp", 0.3f);
    const auto renamed = presetFolder().getChildFile ("After.rcp");
    ASSERT_TRUE (original.moveFileTo (renamed));

    // The file was renamed on disk, yet the name comes from the property stored inside it.
    manager().loadPreset (renamed, nullptr);

    EXPECT_EQ (currentName(), "Before");
    EXPECT_NEAR (drive(), 0.3f, 1e-5f);
}

// A host chunk saved as a file loads through the manager, and a preset file handed to
// setStateInformation loads with its stored name.
TEST_F (ProcessorPresetManagerTest, HostChunksAndPresetFilesAreInterchangeable)
{
    setParameter (ParameterIds::driveKnob, 0.6f);
    parameters().copyState();
    const auto hostChunk = currentState();
    const auto chunkFile = presetFolder().getChildFile ("FromHost.rcp");
    ASSERT_TRUE (chunkFile.replaceWithData (hostChunk.getData(), hostChunk.getSize()));

    const auto presetFile = writePreset ("ForHost.rcp", 0.4f);

    auto other = std::make_unique<GuipluginAudioProcessor>();
    other->getPresetManager()->loadPreset (chunkFile, nullptr);
    EXPECT_NEAR (other->getValueTreeState()->getRawParameterValue (ParameterIds::driveKnob)->load(), 0.6f, 1e-5f);

    const auto presetBytes = contentOf (presetFile);
    processor->setStateInformation (presetBytes.getData(), static_cast<int> (presetBytes.getSize()));
    EXPECT_NEAR (drive(), 0.4f, 1e-5f);
    EXPECT_EQ (currentName(), "ForHost");
}

// A stored parameter value no float can hold, from a host's session or a
// preset file handed over: that parameter takes its default, the others what
// was stored, and the framework never turns the value into text on the way.
TEST_F (ProcessorPresetManagerTest, StoredValueNoFloatCanHoldGivesThatParameterItsDefault)
{
    // 1.0e300 and -1.0e39 are finite doubles outside the range of float, as are NaN and the two
    // infinities. Each bad value is tried on each of the two IDs, once as host state and once as a
    // preset file.
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double badValues[] = { std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1.0e300, -1.0e39 };
    const char* const badIds[] = { ParameterIds::intrimKnob, ParameterIds::ultraButton };

    // Every parameter away from its default, so that a reset shows: switches
    // flipped, knobs a quarter of their travel from the far end.
    const auto idOf = [] (juce::AudioProcessorParameter* p)
    { return dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID; };
    // Switches flip to the opposite of their default. Other parameters go to 0.75 when the default
    // is below half, else 0.25; a default of 0.0 gives 0.75.
    const auto awayFromDefault = [] (juce::AudioProcessorParameter* p)
    {
        const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (p) != nullptr;
        const bool lowDefault = p->getDefaultValue() < 0.5f;
        return isSwitch ? (lowDefault ? 1.0f : 0.0f) : (lowDefault ? 0.75f : 0.25f);
    };
    for (auto* p : processor->getParameters())
        p->setValueNotifyingHost (awayFromDefault (p));
    // The copied tree holds every value set away from its default, and each case alters just one
    // child's "value" in a copy of it.
    const auto stored = parameters().copyState();

    for (const bool asPresetFile : { false, true })
        for (const auto* badId : badIds)
            for (const double bad : badValues)
            {
                // The trace names the source, the ID and the value, so a failing combination among
                // the twenty can be told apart.
                SCOPED_TRACE (std::string (asPresetFile ? "preset file, " : "host state, ") + badId + " = "
                              + (std::ostringstream() << bad).str());
                auto tree = stored.createCopy();
                tree.getChildWithProperty ("id", badId).setProperty ("value", bad, nullptr);
                juce::MemoryOutputStream bytes;
                tree.writeToStream (bytes);

                // Each case uses a fresh processor, with the bad parameter first moved off its
                // default, so a load that skipped it could not pass as a reset.
                auto loader = std::make_unique<GuipluginAudioProcessor>();
                auto* badParameter = loader->getValueTreeState()->getParameter (badId);
                badParameter->setValueNotifyingHost (awayFromDefault (badParameter));
                if (asPresetFile)
                {
                    const auto file = presetFolder().getChildFile ("Handed over.rcp");
                    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
                    loader->getPresetManager()->loadPreset (file, nullptr);
                }
                else
                {
                    loader->setStateInformation (bytes.getData(), static_cast<int> (bytes.getDataSize()));
                }

                for (auto* p : loader->getParameters())
                {
                    const auto id = idOf (p);
                    // The bad parameter must end at its normalized default. Every other parameter
                    // must match the first processor's value.
                    const auto expected = id == badId ? p->getDefaultValue() : parameters().getParameter (id)->getValue();
                    EXPECT_NEAR (p->getValue(), expected, 1.0e-6f) << id;
                }
            }
}

// A node naming a property twice, from a host's session or a preset file: the
// framework's reader would compare the two values, and two empty binary values
// meet in a memcmp of null pointers. No state of ours repeats a name, so such
// data are refused whole; the same property once, or under another name, loads.
TEST_F (ProcessorPresetManagerTest, StateThatNamesAPropertyTwiceIsRefused)
{
    // copyState both updates the tree and returns it, and that tree is the base the byte-level
    // cases add properties to.
    setParameter (ParameterIds::driveKnob, 0.6f);
    const auto stored = parameters().copyState();
    const juce::var emptyBinary { juce::MemoryBlock() };
    // With no extras the hand-written bytes equal the real state, so each case differs from valid
    // data only in the properties it adds.
    ASSERT_EQ (withRootProperties (stored, {}), currentState());

    // As the fuzzer found it: a foreign tree naming "blob" twice, empty each time.
    const unsigned char found[] = {
        0x6c, 0x6c, 0x75, 0x6d, 0x00, 0x01, 0x07, 0x69, 0x6e, 0x74, 0x00, 0x01, 0x05, 0x01, 0x07, 0x00, 0x00,
        0x00, 0x64, 0x6f, 0x75, 0x62, 0x6c, 0x65, 0x00, 0x01, 0x09, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x04, 0x40, 0x73, 0x72, 0x68, 0x5f, 0x6c, 0x30, 0x00, 0x01, 0x07, 0x05, 0x77, 0x6f, 0x72, 0x64, 0x73,
        0x00, 0x62, 0x6c, 0x6f, 0x62, 0x00, 0x01, 0x01, 0x08, 0x03, 0x65, 0x63, 0x2e, 0x62, 0x69, 0x61, 0x73,
        0x5f, 0x69, 0x68, 0x5f, 0x6c, 0x30, 0x00, 0x01, 0x07, 0x05, 0x77, 0x6f, 0x72, 0x64, 0x73, 0x00, 0x62,
        0x6c, 0x6f, 0x62, 0x00, 0x01, 0x01, 0x08, 0x03, 0x02, 0x04, 0x6c, 0x69, 0x73, 0x74, 0x00, 0x01, 0x25,
        0x07, 0x01, 0x00, 0x00, 0x01, 0x05, 0x05, 0x74, 0x77, 0x6f, 0x01, 0x05
    };
    // The reader skips the value of a name that decodes to nothing ("\x80"),
    // so it reads "\x01\x05" twice with empty binary values where a walk of
    // the bytes that took that name would see three different names.
    const unsigned char hiddenRepeat[] = { 'V', 0, 0x03, 0x80, 0, 0x01, 0x05, 0, 0x01, 0x01, 0x08,
                                           0x01, 0x05, 0, 0x01, 0x01, 0x08, 'x', 0, 0, 0 };

    struct Case
    {
        const char* what;
        juce::MemoryBlock data;
        bool loads;
    };
    // Only the last two cases load. Once a name is read again, the whole data is refused.
    const Case cases[] = {
        { "the fuzzer's input", { found, sizeof (found) }, false },
        { "a name decoding to nothing", { hiddenRepeat, sizeof (hiddenRepeat) }, false },
        { "empty binary twice", withRootProperties (stored, { { "blob", emptyBinary }, { "blob", emptyBinary } }), false },
        { "one of our own names again", withRootProperties (stored, { { "Current_Selected_Preset", "Other" } }), false },
        // "\xc0\x80" decodes to a zero, which ends the name the reader makes.
        { "a repeat in other bytes", withRootProperties (stored, { { "blob", 1 }, { "blob\xc0\x80", 2 } }), false },
        { "empty binary once", withRootProperties (stored, { { "blob", emptyBinary } }), true },
        { "two names with empty binary", withRootProperties (stored, { { "blob", emptyBinary }, { "blob2", emptyBinary } }), true },
    };

    for (const bool asPresetFile : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (asPresetFile ? "preset file, " : "host state, ") + c.what);
            // Drive is set to 0.2 before each case, so a load shows as 0.6 and a refusal leaves
            // the 0.2 state byte for byte.
            setParameter (ParameterIds::driveKnob, 0.2f);
            const auto before = currentState();
            const auto loadsBefore = loads.count;

            if (asPresetFile)
            {
                const auto file = presetFolder().getChildFile ("Handed over.rcp");
                ASSERT_TRUE (file.replaceWithData (c.data.getData(), c.data.getSize()));
                manager().loadPreset (file, nullptr);
            }
            else
            {
                processor->setStateInformation (c.data.getData(), static_cast<int> (c.data.getSize()));
            }

            // The counter rises only when the state tree is replaced, so refused data must leave
            // it unchanged.
            EXPECT_EQ (loads.count - loadsBefore, c.loads ? 1 : 0);
            if (c.loads)
                EXPECT_NEAR (drive(), 0.6f, 1e-5f);
            else
                EXPECT_EQ (currentState(), before);
        }
}

TEST_F (ProcessorPresetManagerTest, LoadsThatAreNoPresetChangeNothingAndTellTheUser)
{
    // The valid preset is only used as material for the truncated file; it is never loaded.
    const auto valid = contentOf (writePreset ("Valid.rcp", 0.9f));

    const auto empty = presetFolder().getChildFile ("Empty.rcp");
    ASSERT_TRUE (empty.create());
    const auto corrupt = presetFolder().getChildFile ("Corrupt.rcp");
    const char junk[] = "\x7fnot a value tree at all";
    ASSERT_TRUE (corrupt.replaceWithData (junk, sizeof (junk)));
    const auto broken = presetFolder().getChildFile ("Broken.rcp");
    // Random seed 20 makes the 300 bytes the same on every run.
    juce::MemoryBlock randomBytes (300);
    juce::Random (20).fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());
    ASSERT_TRUE (broken.replaceWithData (randomBytes.getData(), randomBytes.getSize()));
    const auto truncated = presetFolder().getChildFile ("Truncated.rcp");
    // Takes the first half of a valid preset's bytes.
    ASSERT_TRUE (truncated.replaceWithData (valid.getData(), valid.getSize() / 2));
    const auto folder = presetFolder().getChildFile ("Folder.rcp");
    ASSERT_TRUE (folder.createDirectory());

    setPresetProperties ("Mine", true);
    const auto stateBefore = currentState();

    // Each kind of file must fail alone, leave the state as it was, and add one failure naming its
    // full path.
    for (const auto& file : { empty, corrupt, broken, truncated, folder })
    {
        SCOPED_TRACE (file.getFileName());
        const auto failuresBefore = dialogs.failures.size();
        EXPECT_FALSE (manager().loadPreset (file, nullptr));
        EXPECT_EQ (currentState(), stateBefore);
        ASSERT_EQ (dialogs.failures.size(), failuresBefore + 1);
        EXPECT_TRUE (dialogs.failures[failuresBefore].contains (file.getFullPathName()));
    }
    EXPECT_EQ (loads.count, 0);
    // A file that exists but is no preset is a failure, not a cue to ask which preset to open.
    EXPECT_EQ (dialogs.openQuestions, 0);
}

TEST_F (ProcessorPresetManagerTest, MissingFileAsksWhichPresetToOpen)
{
    const auto chosen = writePreset ("Chosen.rcp", 0.7f);
    const auto missing = presetFolder().getChildFile ("Gone.rcp");

    // Since the file does not exist, the open dialog asks, starting in the preset folder with the
    // preset filter. Its default empty answer cancels.
    manager().loadPreset (missing, nullptr);
    EXPECT_EQ (dialogs.openQuestions, 1);
    EXPECT_EQ (dialogs.startFolder, presetFolder());
    EXPECT_EQ (dialogs.openPattern, "*.rcp");
    EXPECT_EQ (loads.count, 0) << "a cancelled open dialog loads nothing";
    EXPECT_TRUE (dialogs.failures.isEmpty()) << "and is no failure";

    dialogs.openAnswer = chosen;
    // With a file chosen, the same missing path loads the chosen preset, once.
    manager().loadPreset (missing, nullptr);
    EXPECT_EQ (loads.count, 1);
    EXPECT_NEAR (drive(), 0.7f, 1e-5f);
}

} // namespace
