// Loads the plug-in's VST3 and LV2 builds as a host does and checks what the
// host sees: identity, parameters, layouts, audio and state.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

struct ExpectedParameter
{
    const char* name;
    const char* label;
    float start, end, step;
};

const ExpectedParameter expectedParameters[] = {
    { "Input Adj", "intrimKnob", -12.0f, 12.0f, 0.1f },
    { "Output Adj", "outtrimKnob", -12.0f, 12.0f, 0.1f },
    { "Dry Mix", "drymixKnob", 0.0f, 100.0f, 0.001f },
    { "Drive", "driveKnob", 0.01f, 1.0f, 0.0001f },
    { "Output", "outPKnob", -10.0f, 10.0f, 0.0001f },
    { "Ratio", "RatioKnob", 0.0f, 5.0f, 1.0f },
    { "Decay Time", "DecayKnob", 0.0f, 5.0f, 1.0f },
    { "Low Pass", "lpKnob", 8000.0f, 20000.0f, 0.1f },
    { "High Pass Filter", "hpKnob", 20.0f, 110.0f, 0.1f },
    { "Ultra Mode", "ultraButton", 0.0f, 1.0f, 1.0f },
    { "Power Switch", "powerButton", 0.0f, 1.0f, 1.0f },
    { "AUTOGAIN", "AGButton", 0.0f, 1.0f, 1.0f },
};

bool isSwitch (const ExpectedParameter& p) { return p.end == 1.0f && p.step == 1.0f; }

// The plug-in keeps its values on their steps.
float valueOnStep (const ExpectedParameter& p, float normalised)
{
    const auto steps = std::round (normalised * (p.end - p.start) / p.step);
    return std::min (p.end, p.start + steps * p.step);
}

float normalisedOnStep (const ExpectedParameter& p, float normalised)
{
    return (valueOnStep (p, normalised) - p.start) / (p.end - p.start);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const char* name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> create;
    // What to hand to findAllTypesForFile once the format knows the plug-in.
    std::function<juce::String (juce::AudioPluginFormat&)> locate;
    // What each host can see: VST3 shows the plug-in's order, labels, steps
    // and version; an LV2 host lists the parameters by their symbols, fixes
    // the ports to the bundle's stereo description and exchanges parameter
    // values with the plug-in only while it runs.
    bool showsOrderLabelsAndSteps;
    bool acceptsMono;
    bool valuesTravelWithAudio;
};

const Format formats[] = {
    { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
      [] (juce::AudioPluginFormat&) { return juce::String (VELLUMOR_VST3_BUNDLE); }, true, true, false },
    { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); },
      [] (juce::AudioPluginFormat& format) {
          format.searchPathsForPlugins (juce::FileSearchPath (VELLUMOR_LV2_FOLDER), false, false);
          return juce::String (VELLUMOR_LV2_URI);
      },
      false, false, true },
};

void PrintTo (const Format& format, std::ostream* os) { *os << format.name; }

class PluginHost : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        format = GetParam().create();
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, GetParam().locate (*format));
        ASSERT_EQ (found.size(), 1);
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // The framework's parameter state copies changed values into its tree on
    // a timer that slows to 500 ms when idle; let it run at least once.
    static void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (600); }

    static void processOneBlock (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    }

    // Lets parameter changes reach the plug-in, and its values reach the host.
    void exchangeValues (juce::AudioPluginInstance& instance)
    {
        if (GetParam().valuesTravelWithAudio)
        {
            instance.prepareToPlay (sampleRate, blockSize);
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            processOneBlock (instance, silence);
        }
        pumpMessages();
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

TEST_P (PluginHost, DescribesTheEffect)
{
    EXPECT_EQ (description.name, "Vellumor");
    EXPECT_EQ (description.manufacturerName, "Brindlewick");
    if (GetParam().showsOrderLabelsAndSteps)
    {
        EXPECT_EQ (description.version, "1.2.0");
    }
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_P (PluginHost, ShowsTheTwelveParameters)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    // The twelve, and the wrapper's own bypass switch.
    EXPECT_EQ (parameters.size(), 13);

    for (int i = 0; i < 12; ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.name);
        auto* parameter = findParameter (*instance, expected.name);
        ASSERT_NE (parameter, nullptr);
        if (isSwitch (expected))
        {
            EXPECT_EQ (parameter->getNumSteps(), 2);
            EXPECT_EQ (parameter->getText (0.0f, 32), "Off");
            EXPECT_EQ (parameter->getText (1.0f, 32), "On");
        }
        else
        {
            EXPECT_NEAR (parameter->getText (0.0f, 32).getFloatValue(), expected.start, 1.0e-3);
            EXPECT_NEAR (parameter->getText (1.0f, 32).getFloatValue(), expected.end, 1.0e-3);
        }

        if (GetParam().showsOrderLabelsAndSteps)
        {
            EXPECT_EQ (parameter, parameters[i]);
            EXPECT_EQ (parameter->getLabel(), expected.label);
            if (! isSwitch (expected))
            {
                EXPECT_NEAR (parameter->getText (0.377f, 32).getFloatValue(), valueOnStep (expected, 0.377f), 1.0e-4);
            }
        }
    }
}

TEST_P (PluginHost, AcceptsMatchingLayoutsOnly)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    using Set = juce::AudioChannelSet;
    auto layoutOf = [] (Set in, Set out) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_EQ (instance->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::mono())), GetParam().acceptsMono);
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
}

TEST_P (PluginHost, ProcessesABlock)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    double energy = 0.0;
    for (int block = 0; block < 20; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i,
                                  0.5f * std::sin (0.06f * static_cast<float> (block * blockSize + i) + float (channel)));
        processOneBlock (*instance, buffer);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                const float y = buffer.getSample (channel, i);
                ASSERT_TRUE (std::isfinite (y));
                energy += double (y) * y;
            }
    }
    EXPECT_GT (energy, 1.0);
    instance->releaseResources();
}

TEST_P (PluginHost, RestoresItsState)
{
    const float changed[12] = { 0.25f, 0.75f, 0.5f, 0.9f, 0.1f, 0.4f, 1.0f, 0.3f, 0.6f, 1.0f, 0.0f, 0.0f };
    juce::MemoryBlock state;
    {
        auto source = createInstance();
        ASSERT_NE (source, nullptr);
        for (int i = 0; i < 12; ++i)
            findParameter (*source, expectedParameters[i].name)->setValueNotifyingHost (changed[i]);
        exchangeValues (*source);
        source->getStateInformation (state);
    }
    ASSERT_GT (state.getSize(), 0u);

    auto target = createInstance();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    exchangeValues (*target);

    for (int i = 0; i < 12; ++i)
    {
        const auto& expected = expectedParameters[i];
        EXPECT_NEAR (findParameter (*target, expected.name)->getValue(), normalisedOnStep (expected, changed[i]), 1.0e-4)
            << expected.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost, ::testing::ValuesIn (formats),
                          [] (const ::testing::TestParamInfo<Format>& formatInfo) { return std::string (formatInfo.param.name); });

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
