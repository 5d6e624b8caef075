#pragma once

// What the fuzz targets share: the framework set up as in a host, a private
// home folder (the processor writes its preset folder under Documents) and
// one prepared processor, built once because construction parses every model.

#include "processor/GuipluginAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace vellumor::fuzzing
{

class PreparedProcessor
{
public:
    static PreparedProcessor& get()
    {
        // Never destroyed: libFuzzer may end the process from any point.
        static auto* instance = new PreparedProcessor();
        return *instance;
    }

    GuipluginAudioProcessor& processor() { return *plugin; }
    const juce::File& home() const { return homeFolder; }

    // Every input starts from the default parameters, so a crash replays
    // from its input alone.
    void restoreDefaults()
    {
        plugin->setStateInformation (defaultState.getData(), static_cast<int> (defaultState.getSize()));
    }

    // A restored state must leave the audio path working: a block of a sine
    // comes out finite, and the state can be written back.
    void checkProcessing()
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));
        juce::MidiBuffer midi;
        plugin->processBlock (block, midi);

        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (! std::isfinite (block.getSample (c, i)))
                {
                    std::fprintf (stderr, "non-finite output after a restored state\n");
                    std::abort();
                }

        juce::MemoryBlock written;
        plugin->getStateInformation (written);
    }

private:
    PreparedProcessor() : homeFolder (makePrivateHome())
    {
        framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        plugin = std::make_unique<GuipluginAudioProcessor>();
        plugin->setRateAndBufferSizeDetails (44100.0, blockSize);
        plugin->prepareToPlay (44100.0, blockSize);
        plugin->getStateInformation (defaultState);
    }

    // Under the system's temporary folder (TMPDIR when set), as the tests' homes.
    static juce::File makePrivateHome()
    {
        auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("vellumor-fuzz-XXXXXX")
                        .getFullPathName()
                        .toStdString();
        if (mkdtemp (path.data()) == nullptr || setenv ("HOME", path.c_str(), 1) != 0)
        {
            std::perror ("private home folder");
            std::abort();
        }
        return juce::File (path);
    }

    static constexpr int blockSize = 32;
    juce::File homeFolder;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
    std::unique_ptr<GuipluginAudioProcessor> plugin;
    juce::MemoryBlock defaultState;
    juce::AudioBuffer<float> block { 2, blockSize };
};

} // namespace vellumor::fuzzing
