#include "GuipluginAudioProcessor.h"

#include "StateStreamCheck.h"
#include "editor/GuipluginAudioProcessorEditor.h"

namespace vellumor
{

namespace
{
juce::File findPresetDirectory()
{
    auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #if JUCE_WINDOWS
    // A read-only attribute on Documents would block the presets; only the
    // folder itself is touched. Elsewhere the same call would make the folder
    // writable by every user, so its permissions stay the user's own.
    documents.setReadOnly (false, false);
   #endif
    return documents.getChildFile ("Brindlewick/Presets/Vellum/");
}
} // namespace

GuipluginAudioProcessor::GuipluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    loadModelBanks();

    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, juce::Identifier ("Vellum"),
                                                                             createParameterLayout());

    presetManager = std::make_unique<ProcessorPresetManager> (*this, *valueTreeState, findPresetDirectory(), ".rcp");

    for (std::size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = valueTreeState->getRawParameterValue (rawParameterOrder[i]);
}

GuipluginAudioProcessor::~GuipluginAudioProcessor() = default;

const juce::String GuipluginAudioProcessor::getName() const { return "Vellumor"; }

double GuipluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool GuipluginAudioProcessor::acceptsMidi() const { return false; }
bool GuipluginAudioProcessor::producesMidi() const { return false; }
bool GuipluginAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* GuipluginAudioProcessor::createEditor()
{
    return new GuipluginAudioProcessorEditor (*this);
}

bool GuipluginAudioProcessor::hasEditor() const { return true; }

int GuipluginAudioProcessor::getNumPrograms() { return 1; }
int GuipluginAudioProcessor::getCurrentProgram() { return 0; }
void GuipluginAudioProcessor::setCurrentProgram (int) {}
const juce::String GuipluginAudioProcessor::getProgramName (int) { return {}; }
void GuipluginAudioProcessor::changeProgramName (int, const juce::String&) {}

void GuipluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The parameter state copies new values into its tree only on a timer:
    // the copy takes them in first, so a save right after a change keeps it.
    juce::MemoryOutputStream stream (destData, false);
    valueTreeState->copyState().writeToStream (stream);
}

void GuipluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size from a host would otherwise become a huge unsigned length.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto tree = readTreeWithinData (data, static_cast<std::size_t> (sizeInBytes));
    if (! tree.isValid())
        return;

    dropNonFiniteNumbers (tree);
    valueTreeState->state = tree;
}

bool GuipluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

} // namespace vellumor

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vellumor::GuipluginAudioProcessor();
}
