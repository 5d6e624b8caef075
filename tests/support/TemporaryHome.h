#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace vellumor::testing
{

// Points HOME, and with it the Documents folder, at a fresh temporary folder
// for one test, so tests running side by side never share presets and a test
// run by hand never touches the real home.
class TemporaryHome
{
public:
    TemporaryHome()
        : previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("vellumor-home-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File documents() const { return folder.getChildFile ("Documents"); }
    juce::File presetFolder() const { return documents().getChildFile ("Brindlewick/Presets/Vellum"); }

private:
    const juce::String previousHome;
    const juce::File folder;
};

} // namespace vellumor::testing
