/*
 * Checks the processor's host-facing shell: the twelve published parameters against the
 * `expectedParameters` contract table, fixed answers to host queries, the accepted bus layouts,
 * and how saved state round-trips and resists bad data. Three helpers sit between the tests and
 * the value tree state. One sets a parameter in its own units as a host would, one reads back the
 * raw value, and one captures the state bytes. Every test builds its processors on the heap
 * through `makeProcessor`.
 */
#include "ParameterContract.h"
#include "processor/GuipluginAudioProcessor.h"

#include <gtest/gtest.h>

using namespace vellumor;
using vellumor::testing::expectedParameters;

namespace
{

// Returns a fresh block filled by `getStateInformation`, so tests can compare two saved states
// byte for byte.
juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Takes `value` in the parameter's own units, maps it to 0..1 through the parameter's range, and
// notifies the host as automation would.
void setParameter (GuipluginAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getValueTreeState()->getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Reads the atomic raw value in the parameter's own units, not normalised, so it compares directly
// with the table's defaults and the values set.
float valueOf (GuipluginAudioProcessor& processor, const char* id)
{
    return processor.getValueTreeState()->getRawParameterValue (id)->load();
}

// The processor holds its model banks by value (about 18 MB): never on the stack.
std::unique_ptr<GuipluginAudioProcessor> makeProcessor() { return std::make_unique<GuipluginAudioProcessor>(); }

} // namespace

TEST (ProcessorShell, PublishesTheTwelveParametersInHostOrder)
{
    auto processorOwner = makeProcessor();
    auto& processor = *processorOwner;
    const auto& parameters = processor.getParameters();
    // A hard assert, so the loop below never indexes past the published list.
    ASSERT_EQ (parameters.size(), 12);

    for (int index = 0; index < 12; ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.id);
        // Every parameter must be ranged; the assert stops this iteration before any member access
        // on a failed cast.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_EQ (parameter->getName (100), expected.name);
        // The label is expected to equal the id itself, not a unit string.
        EXPECT_EQ (parameter->getLabel(), expected.id);
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // The table's switch flag must match whether the parameter is an `AudioParameterBool`.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr, expected.isSwitch);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);
        // The step is compared only for non-switch parameters; a bool's range interval is left
        // unchecked.
        if (! expected.isSwitch)
        {
            EXPECT_EQ (range.interval, expected.step);
        }
        // The default is checked twice: the normalised default converted back to units, and the
        // raw value a fresh processor actually holds.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (valueOf (processor, expected.id), expected.defaultValue);
    }
}

TEST (ProcessorShell, FixedAnswers)
{
    auto processorOwner = makeProcessor();
    auto& processor = *processorOwner;
    EXPECT_EQ (processor.getName(), "Vellumor");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // With a single program, asking for program 3 must leave the current program at 0.
    // Out-of-range index 5 must still give an empty name.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (5), juce::String());
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Only equal mono-to-mono and stereo-to-stereo layouts pass. Mismatched widths, LCR,
    // quadraphonic and a missing side are all refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set(), Set::stereo(), false },
        { Set::stereo(), Set(), false },
    };

    auto processorOwner = makeProcessor();
    auto& processor = *processorOwner;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // A default-constructed set is disabled. That side gets no bus at all, so the last two
        // cases test a layout lacking an input or an output bus entirely.
        if (! c.in.isDisabled())
            layout.inputBuses.add (c.in);
        if (! c.out.isDisabled())
            layout.outputBuses.add (c.out);
        // The streamed descriptions name the failing case, e.g. "Mono -> Stereo".
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorShell, StateRoundTripRestoresEveryParameterAndTheTree)
{
    auto sourceOwner = makeProcessor();
    auto& source = *sourceOwner;
    // `values[i]` pairs with `expectedParameters[i]`. Each must be reachable within that
    // parameter's range and step, or the 1e-3 comparison after restore fails.
    const float values[] = { -3.5f, 7.2f, 42.0f, 0.5f, -4.25f, 1.0f, 5.0f, 9000.0f, 77.7f, 1.0f, 0.0f, 0.0f };
    for (int i = 0; i < 12; ++i)
        setParameter (source, expectedParameters[i].id, values[i]);
    // Non-parameter properties on the tree must survive the round trip alongside the parameters.
    source.getValueTreeState()->state.setProperty ("Current_Selected_Preset", "Drums", nullptr);
    source.getValueTreeState()->state.setProperty ("Preset_Has_Been_Modified", true, nullptr);

    // The parameter state copies changes into its tree on its own; force that here.
    source.getValueTreeState()->copyState();
    const auto state = stateOf (source);

    auto targetOwner = makeProcessor();
    auto& target = *targetOwner;
    // The block's size is narrowed to `int` because `setStateInformation` takes an `int` length.
    target.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR (valueOf (target, expectedParameters[i].id), values[i], 1.0e-3) << expectedParameters[i].id;
    const auto& tree = target.getValueTreeState()->state;
    // The restored tree keeps the type it was saved with.
    EXPECT_EQ (tree.getType().toString(), "Vellum");
    EXPECT_EQ (tree["Current_Selected_Preset"].toString(), "Drums");
    EXPECT_TRUE (static_cast<bool> (tree["Preset_Has_Been_Modified"]));

    // The bytes are the tree's own binary stream, nothing around it.
    juce::MemoryOutputStream direct;
    // Writing the tree directly must give identical bytes, so the state carries no header or
    // wrapper around the stream.
    tree.writeToStream (direct);
    EXPECT_EQ (stateOf (target), direct.getMemoryBlock());
}

// Runs once per parameter with a fresh pair of processors, so each change is tested alone without
// `copyState`.
TEST (ProcessorShell, StateTakenRightAfterAHostChangeHoldsTheNewValue)
{
    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        auto source = makeProcessor();
        // As a host sets it, with no message loop between the change and the save.
        auto* parameter = source->getValueTreeState()->getParameter (expected.id);
        // Switches flip their current normalised value; every other parameter jumps to 0.8
        // normalised.
        const float normalised = expected.isSwitch ? 1.0f - parameter->getValue() : 0.8f;
        parameter->setValue (normalised);
        parameter->sendValueChangedMessageToListeners (normalised);
        const float value = valueOf (*source, expected.id);
        // Guards that the change actually left the default, or the round trip below would prove
        // nothing.
        ASSERT_NE (value, expected.defaultValue);

        const auto state = stateOf (*source);
        auto target = makeProcessor();
        target->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        // Exact equality, since the restored value must be the very value that was saved.
        EXPECT_EQ (valueOf (*target, expected.id), value);
    }
}

TEST (ProcessorShell, IgnoresDataThatAreNotAValueTree)
{
    auto processorOwner = makeProcessor();
    auto& processor = *processorOwner;
    setParameter (processor, "driveKnob", 0.75f);
    // Forces the tree to hold the new `driveKnob` value, so `before` reflects it.
    processor.getValueTreeState()->copyState();
    const auto before = stateOf (processor);

    // `sizeof` includes the terminating null, so the block is the text plus one zero byte.
    const char garbage[] = "definitely not a value tree";
    // Empty data, plain text, a single byte, and the valid state cut short by one byte. The calls
    // after the loop add a negative size and a null pointer.
    const juce::MemoryBlock cases[] = { {}, { garbage, sizeof (garbage) }, { before.getData(), 1 },
                                        { before.getData(), before.getSize() - 1 } };
    for (const auto& data : cases)
        processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
    processor.setStateInformation (before.getData(), -5);
    processor.setStateInformation (nullptr, 100);

    // Every rejected input must leave the saved bytes untouched and the parameter still at 0.75.
    EXPECT_EQ (stateOf (processor), before);
    EXPECT_NEAR (valueOf (processor, "driveKnob"), 0.75f, 1.0e-4);
}

TEST (ProcessorShell, AdoptsAValidTreeOfAnotherType)
{
    auto processorOwner = makeProcessor();
    auto& processor = *processorOwner;
    juce::ValueTree other ("SomethingElse");
    juce::ValueTree param ("PARAM");
    // `setProperty` returns the tree, so the two properties chain onto the same child.
    param.setProperty ("id", "RatioKnob", nullptr).setProperty ("value", 1.0f, nullptr);
    other.appendChild (param, nullptr);
    juce::MemoryOutputStream stream;
    other.writeToStream (stream);

    // A well-formed tree is adopted whatever its type, replacing the state tree wholesale.
    processor.setStateInformation (stream.getData(), static_cast<int> (stream.getDataSize()));
    EXPECT_EQ (processor.getValueTreeState()->state.getType().toString(), "SomethingElse");
    // The child's `value` is read as the parameter's own units, so `RatioKnob` reads back exactly
    // 1.0.
    EXPECT_FLOAT_EQ (valueOf (processor, "RatioKnob"), 1.0f);
}
