// Arbitrary bytes as a preset file, loaded through the preset manager as the
// preset box does: taken or ignored, no crash, no out-of-bounds read.

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& fixture = vellumor::fuzzing::PreparedProcessor::get();
    auto& presets = *fixture.processor().getPresetManager();
    static const bool noDialogs = [&presets]
    {
        // A file that vanished, or one that does not load, must not open a
        // dialog in a headless run.
        presets.setDialogs ({ [] (const juce::File&, const juce::String&) { return juce::File(); },
                              [] (const juce::File&, const juce::String&) { return juce::File(); },
                              [] (const juce::File&) { return false; },
                              [] (const juce::String&) {} });
        return true;
    }();
    juce::ignoreUnused (noDialogs);

    const auto file = presets.getPresetDirectory().getChildFile ("Fuzzed" + presets.getFileExtension());
    {
        juce::FileOutputStream stream (file);
        if (! stream.openedOk())
            return -1;
        stream.setPosition (0);
        stream.truncate();
        stream.write (data, size);
    }

    fixture.restoreDefaults();
    presets.loadPreset (file, nullptr);
    fixture.checkProcessing();
    return 0;
}
