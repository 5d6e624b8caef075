#pragma once

#include "MessageLoop.h"
#include "TemporaryHome.h"
#include "presets/PresetBox.h"
#include "processor/GuipluginAudioProcessor.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_MAC
 #include <csignal>
 #include <sys/resource.h>
#endif

namespace vellumor::testing
{

// Counts the times the state tree is replaced: each accepted load is one.
class LoadCounter : private juce::ValueTree::Listener
{
public:
    explicit LoadCounter (juce::ValueTree& stateToWatch) : state (stateToWatch) { state.addListener (this); }
    ~LoadCounter() override { state.removeListener (this); }

    int count = 0;

private:
    void valueTreeRedirected (juce::ValueTree&) override { ++count; }

    juce::ValueTree& state;
};

// Stands in for the user at the dialogs: answers with scripted files (the
// empty File cancels) and a scripted overwrite answer, and remembers what it
// was asked and told. Once, while the named question is up, it may run what
// the dialog's message loop would run: the host closing the editor, say.
struct ScriptedDialogs
{
    juce::File saveAnswer, openAnswer;
    bool overwriteAnswer = true;
    int saveQuestions = 0, openQuestions = 0, overwriteQuestions = 0;
    juce::File suggestedFile, startFolder, overwriteAsked;
    juce::String savePattern, openPattern;
    juce::StringArray failures;

    enum class Question { none, save, open, overwrite, failure };
    Question actDuring = Question::none;
    std::function<void()> actWhileUp;

    PresetDialogs make()
    {
        return { [this] (const juce::File& suggested, const juce::String& pattern)
                 {
                     ++saveQuestions;
                     suggestedFile = suggested;
                     savePattern = pattern;
                     whileUp (Question::save);
                     return saveAnswer;
                 },
                 [this] (const juce::File& folder, const juce::String& pattern)
                 {
                     ++openQuestions;
                     startFolder = folder;
                     openPattern = pattern;
                     whileUp (Question::open);
                     return openAnswer;
                 },
                 [this] (const juce::File& existing)
                 {
                     ++overwriteQuestions;
                     overwriteAsked = existing;
                     whileUp (Question::overwrite);
                     return overwriteAnswer;
                 },
                 [this] (const juce::String& message)
                 {
                     failures.add (message);
                     whileUp (Question::failure);
                 } };
    }

private:
    void whileUp (Question question)
    {
        if (question == actDuring && actWhileUp != nullptr)
            std::exchange (actWhileUp, nullptr)();
    }
};

#if JUCE_LINUX || JUCE_MAC
// A file-size limit makes every write fail, even for a privileged user, so
// a failed save can be shown on any machine.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
#endif

inline juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Every file and folder under a folder, hidden ones included, with each
// file's bytes: equal snapshots mean nothing on disk changed. The bytes are
// held as std::string: the framework compares two empty MemoryBlocks through
// a memcmp of null pointers.
inline std::vector<std::pair<juce::String, std::string>> snapshotOf (const juce::File& folder)
{
    std::vector<std::pair<juce::String, std::string>> entries;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto bytes = contentOf (entry.getFile());
        entries.emplace_back (entry.getFile().getRelativePathFrom (folder),
                              std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
    }
    std::sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

// A processor in its own temporary home, with the dialogs scripted.
class PresetTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    std::unique_ptr<GuipluginAudioProcessor> processor = std::make_unique<GuipluginAudioProcessor>();
    ScriptedDialogs dialogs;
    LoadCounter loads { state() };

    PresetTest() { manager().setDialogs (dialogs.make()); }

    ProcessorPresetManager& manager() { return *processor->getPresetManager(); }
    juce::AudioProcessorValueTreeState& parameters() { return *processor->getValueTreeState(); }
    juce::ValueTree& state() { return processor->getValueTreeState()->state; }
    juce::File presetFolder() const { return home.presetFolder(); }

    juce::String currentName() { return state()["Current_Selected_Preset"].toString(); }
    juce::var modifiedFlag() { return state()["Preset_Has_Been_Modified"]; }

    void setPresetProperties (const juce::String& name, bool modified)
    {
        state().setProperty ("Current_Selected_Preset", name, nullptr);
        state().setProperty ("Preset_Has_Been_Modified", modified, nullptr);
    }

    juce::MemoryBlock currentState()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    void setParameter (const char* id, float value)
    {
        auto* parameter = parameters().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float valueOf (const char* id) { return parameters().getRawParameterValue (id)->load(); }

    float drive() { return valueOf (ParameterIds::driveKnob); }

    // Writes a preset through the manager's own save, with the given "Drive"
    // that tells afterwards which file was loaded; the processor's parameters
    // and preset properties are left as they were.
    juce::File writePreset (const juce::String& relativePath, float driveValue)
    {
        const auto file = presetFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();

        const auto previousDrive = drive();
        const auto previousName = currentName();
        const auto previousFlag = static_cast<bool> (modifiedFlag());

        setParameter (ParameterIds::driveKnob, driveValue);
        parameters().copyState(); // the tree takes the parameter values now
        manager().savePreset (nullptr, file);

        setParameter (ParameterIds::driveKnob, previousDrive);
        parameters().copyState();
        setPresetProperties (previousName, previousFlag);
        return file;
    }
};

} // namespace vellumor::testing
