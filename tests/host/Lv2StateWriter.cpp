// Writes an LV2 state folder (state.ttl) that gives the plug-in the chosen
// parameter values, for hosts such as jalv that load a state at start-up.
//   VellumorLv2StateWriter FOLDER PLUGIN_URI [PARAMETER=VALUE ...]

#include "processor/GuipluginAudioProcessor.h"

#include <iostream>

int main (int argc, char** argv)
{
    // The folder and plug-in URI are required; a usage error exits with 2.
    if (argc < 3)
    {
        std::cerr << "usage: VellumorLv2StateWriter FOLDER PLUGIN_URI [PARAMETER=VALUE ...]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    auto processor = std::make_unique<vellumor::GuipluginAudioProcessor>();
    for (int i = 3; i < argc; ++i)
    {
        const juce::String assignment (argv[i]);
        // The text before the first '=' names the parameter, and the rest is mapped into 0..1 by
        // that parameter's range; an unknown name exits with 2 before anything is written.
        auto* parameter = processor->getValueTreeState()->getParameter (assignment.upToFirstOccurrenceOf ("=", false, false));
        if (parameter == nullptr)
        {
            std::cerr << "unknown parameter in " << argv[i] << "\n";
            return 2;
        }
        parameter->setValueNotifyingHost (
            parameter->convertTo0to1 (assignment.fromFirstOccurrenceOf ("=", false, false).getFloatValue()));
    }
    // The returned copy is dropped; the call is made for its effect on the state before it is
    // saved.
    processor->getValueTreeState()->copyState();

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const juce::String uri (argv[2]);
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();
    // The folder is relative to the working directory, and the state is stored in base64 under
    // <URI:StateString>; a failed write exits with 1.
    const auto written = folder.getChildFile ("state.ttl").replaceWithText (
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
        "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + uri + "> ;\n\tstate:state [\n\t\t<" + uri + ":StateString> \""
        + state.toBase64Encoding() + "\"\n\t] .\n");
    return written ? 0 : 1;
}
