// Loads the plug-in's VST3 and LV2 builds as a host does and checks what the
// host sees: identity, parameters, layouts, audio and state.

#include "ParameterContract.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

namespace
{

using vellumor::testing::ExpectedParameter;
using vellumor::testing::expectedParameters;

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
    { "LV2", [] {
          // The format loads the user's LV2 folder when it is made; loading a
          // folder again later leaks inside the LV2 library. So the bundle is
          // linked into the (test) home's LV2 folder first.
          const auto userLv2 = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".lv2");
          userLv2.createDirectory();
          const auto link = userLv2.getChildFile ("Vellumor.lv2");
          if (! link.exists())
              juce::File (VELLUMOR_LV2_FOLDER).getChildFile ("Vellumor.lv2").createSymbolicLink (link, false);
          return std::make_unique<juce::LV2PluginFormat>();
      },
      [] (juce::AudioPluginFormat&) { return juce::String (VELLUMOR_LV2_URI); },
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

    static void processOneBlock (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, bool bypassed = false)
    {
        juce::MidiBuffer midi;
        if (bypassed)
            instance.processBlockBypassed (buffer, midi);
        else
            instance.processBlock (buffer, midi);
    }

    // Runs a whole signal through the plug-in block by block, as a host does
    // with the plug-in in or bypassed.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                     bool bypassed = false)
    {
        exchangeValues (instance);
        instance.prepareToPlay (sampleRate, blockSize);
        // The host learns the latency through the message loop.
        pumpMessages();
        juce::AudioBuffer<float> output (input);
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
            processOneBlock (instance, block, bypassed);
        }
        return output;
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
        if (expected.isSwitch)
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
            EXPECT_EQ (parameter->getLabel(), expected.id);
            if (! expected.isSwitch)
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

namespace
{

// A drum-like thump every 250 ms (a decaying 110 Hz burst with a little
// noise, up to -4 dBFS) over sustained tones whose level changes every
// second (-30, -20, -12 dBFS); the same on both channels.
juce::AudioBuffer<float> programSignal (double rate, double seconds)
{
    const auto length = static_cast<int> (rate * seconds);
    juce::AudioBuffer<float> signal (2, length);
    juce::Random random (3);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double toneLevel = std::array<double, 3> { 0.03, 0.1, 0.25 }[static_cast<size_t> (t) % 3];
        const double tone = toneLevel * (std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
                                         + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 660.0 * t));
        const double sinceHit = std::fmod (t, 0.25);
        const double hit = std::exp (-sinceHit / 0.03)
                           * (0.6 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * sinceHit)
                              + 0.05 * (2.0 * random.nextDouble() - 1.0));
        for (int c = 0; c < 2; ++c)
            signal.setSample (c, i, static_cast<float> (tone + hit));
    }
    return signal;
}

double crestFactorDb (const float* samples, int count)
{
    double peak = 0.0, sumOfSquares = 0.0;
    for (int i = 0; i < count; ++i)
    {
        peak = std::max (peak, std::abs (double (samples[i])));
        sumOfSquares += double (samples[i]) * samples[i];
    }
    return 20.0 * std::log10 (peak / std::sqrt (sumOfSquares / count));
}

} // namespace

TEST_P (PluginHost, CompressesAProgramSignalAtFullDrive)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    // Full Drive with the fastest attack and release.
    findParameter (*instance, "Drive")->setValueNotifyingHost (1.0f);
    findParameter (*instance, "Ratio")->setValueNotifyingHost (0.0f);
    findParameter (*instance, "Decay Time")->setValueNotifyingHost (0.0f);
    const auto input = programSignal (sampleRate, 5.0);
    const auto output = render (*instance, input);

    // Past the start-up fade and the gain ramps.
    const int settled = static_cast<int> (sampleRate);
    const int count = input.getNumSamples() - settled;
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (output.getSample (0, i)));
    const double crestIn = crestFactorDb (input.getReadPointer (0, settled), count);
    const double crestOut = crestFactorDb (output.getReadPointer (0, settled), count);
    EXPECT_LT (crestOut, crestIn - 1.0) << "input " << crestIn << " dB, output " << crestOut << " dB";
}

TEST_P (PluginHost, AtZeroMixPassesTheInputDelayedByTheReportedLatency)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    findParameter (*instance, "Dry Mix")->setValueNotifyingHost (0.0f);
    findParameter (*instance, "Output Adj")->setValueNotifyingHost (0.75f); // +6 dB
    const auto input = programSignal (sampleRate, 2.0);
    const auto output = render (*instance, input);
    const int latency = instance->getLatencySamples();
    EXPECT_GT (latency, 0);

    const float trim = juce::Decibels::decibelsToGain (6.0f);
    for (int i = static_cast<int> (sampleRate / 2); i < input.getNumSamples(); ++i)
        ASSERT_NEAR (output.getSample (1, i), trim * input.getSample (1, i - latency), 1.0e-5f) << i;
}

// Power off and the host's bypass pass the input at the latency the host
// compensates for, where passing it at once would play early.
void expectInputAtReportedLatency (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                   const juce::AudioBuffer<float>& output)
{
    const int latency = instance.getLatencySamples();
    EXPECT_GT (latency, 0);
    for (int i = latency; i < input.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (1, i), input.getSample (1, i - latency)) << i;
}

TEST_P (PluginHost, PowerOffPlaysTheInputAtTheReportedLatency)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    findParameter (*instance, "Power Switch")->setValueNotifyingHost (0.0f);
    const auto input = programSignal (sampleRate, 1.0);
    expectInputAtReportedLatency (*instance, input, render (*instance, input));
}

TEST_P (PluginHost, BypassPlaysTheInputAtTheReportedLatency)
{
    // The framework's LV2 hosting class, unlike its VST3 one, does not bring
    // its bypass to the plug-in in this version: the plug-in keeps processing.
    if (juce::String (GetParam().name) == "LV2")
        GTEST_SKIP() << "the framework's LV2 host does not bypass the plug-in";
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    const auto input = programSignal (sampleRate, 1.0);
    expectInputAtReportedLatency (*instance, input, render (*instance, input, true));
}

// Ultra Mode changes the running path's latency while the host plays: the
// host learns the new latency (VST3 through its message loop, LV2 with the
// audio, without one), and the input, all dry, then plays exactly there.
TEST_P (PluginHost, AnUltraChangeReachesTheHostAsItsNewLatency)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    findParameter (*instance, "Dry Mix")->setValueNotifyingHost (0.0f);
    exchangeValues (*instance);
    instance->prepareToPlay (sampleRate, blockSize);
    pumpMessages();
    const int before = instance->getLatencySamples();

    findParameter (*instance, "Ultra Mode")->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> block (2, blockSize);
    // The switch sequence runs in a few blocks; the dry path then glides.
    for (int count = 0; count < 300 && (count < 40 || instance->getLatencySamples() == before); ++count)
    {
        block.clear();
        processOneBlock (*instance, block);
        // An LV2 host takes the latency with the audio, as it takes values.
        if (! GetParam().valuesTravelWithAudio)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    const int after = instance->getLatencySamples();
    ASSERT_NE (after, before);

    block.clear();
    block.setSample (0, 0, 1.0f);
    block.setSample (1, 0, 1.0f);
    processOneBlock (*instance, block);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (block.getSample (1, i), i == after ? 1.0f : 0.0f, 1.0e-5f) << i << ", latency " << before << " -> " << after;
}

// Needs a display, and writes the editor's settings common to all users:
// ctest runs it through xvfb-run in an isolated run (scripts/run-isolated.sh).
TEST_P (PluginHost, OpensItsEditorInAWindow)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::SystemStats::getEnvironmentVariable ("VELLUMOR_ISOLATED", {}).isEmpty())
        GTEST_SKIP() << "needs a display and an isolated run";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    for (int opening = 0; opening < 2; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages();
        EXPECT_TRUE (editor->isShowing());
        EXPECT_EQ (editor->getWidth(), 1058);
        EXPECT_EQ (editor->getHeight(), 340);
        editor.reset();
        pumpMessages();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginHost, ::testing::ValuesIn (formats),
                          [] (const ::testing::TestParamInfo<Format>& formatInfo) { return std::string (formatInfo.param.name); });

} // namespace

void ignoreXErrors();

int main (int argc, char** argv)
{
    ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI framework;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
