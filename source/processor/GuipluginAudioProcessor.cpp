#include "GuipluginAudioProcessor.h"

namespace vellumor
{

namespace
{
// The framework's reader pads a truncated or foreign stream with zeros and
// still returns a valid tree, which would silently reset every parameter.
// Writing the tree back tells: a tree read within the data never takes more
// bytes than the data hold.
juce::ValueTree readTreeWithinData (const void* data, std::size_t size)
{
    auto tree = juce::ValueTree::readFromData (data, size);
    if (! tree.isValid())
        return {};

    juce::MemoryOutputStream rewritten;
    tree.writeToStream (rewritten);
    return rewritten.getDataSize() <= size ? tree : juce::ValueTree();
}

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
    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, juce::Identifier ("Vellum"),
                                                                             createParameterLayout());

    presetManager = std::make_unique<ProcessorPresetManager> (*this, *valueTreeState, findPresetDirectory(), ".rcp");

    for (std::size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = valueTreeState->getRawParameterValue (rawParameterOrder[i]);
}

GuipluginAudioProcessor::~GuipluginAudioProcessor() = default;

const juce::String GuipluginAudioProcessor::getName() const { return "Vellumor"; }

void GuipluginAudioProcessor::prepareToPlay (double, int) { prepared = true; }

void GuipluginAudioProcessor::releaseResources() { prepared = false; }

void GuipluginAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Blocks pass untouched until the processing chain exists.
}

double GuipluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool GuipluginAudioProcessor::acceptsMidi() const { return false; }
bool GuipluginAudioProcessor::producesMidi() const { return false; }
bool GuipluginAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* GuipluginAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool GuipluginAudioProcessor::hasEditor() const { return true; }

int GuipluginAudioProcessor::getNumPrograms() { return 1; }
int GuipluginAudioProcessor::getCurrentProgram() { return 0; }
void GuipluginAudioProcessor::setCurrentProgram (int) {}
const juce::String GuipluginAudioProcessor::getProgramName (int) { return {}; }
void GuipluginAudioProcessor::changeProgramName (int, const juce::String&) {}

void GuipluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream stream (destData, false);
    valueTreeState->state.writeToStream (stream);
}

void GuipluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size from a host would otherwise become a huge unsigned length.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto tree = readTreeWithinData (data, static_cast<std::size_t> (sizeInBytes));
    if (tree.isValid())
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
