#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vellumor
{

// Hands the running path's latency to the framework on the thread where the
// plug-in's format reads it back, since the framework keeps it in a plain
// int. The VST3 and AAX wrappers read it on the message thread: there the
// audio thread only publishes the number, and a timer on the message thread
// sets it, which announces the change to the host. The LV2 wrapper reads it
// on the audio thread after every block, so there the audio thread sets it.
class LatencyReport : private juce::Timer
{
public:
    explicit LatencyReport (juce::AudioProcessor& processorToReportFor);
    ~LatencyReport() override;

    // While the host is not playing (in prepareToPlay): reported at once, so
    // that the host compensates from the first block on.
    void reportNow (int samples);

    // Audio thread: no lock and no allocation where the timer reports.
    void publish (int samples);

private:
    void timerCallback() override;

    juce::AudioProcessor& processor;
    const bool readOnAudioThread;
    std::atomic<int> published { 0 };
};

} // namespace vellumor
