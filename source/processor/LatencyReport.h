#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vellumor
{

// Hands the running path's latency to the framework, which keeps it in a
// plain int that the format's wrapper reads on a thread of its choosing. The
// audio thread only publishes the number, and a timer on the framework's
// message thread sets it, which announces the change to the host. Under LV2
// the wrapper reads it with the audio after every block, so there the audio
// thread sets it itself and no timer runs.
//
// prepareToPlay and the timer set the int only while they hold one lock, so
// the plug-in's own writes never meet; but both only try it. Setting the
// latency may call the host before it returns, and a host may answer by
// preparing the plug-in on another thread and waiting for it: nothing that
// the host calls ever waits for a lock held around a call into the host. A
// prepareToPlay that finds the timer reporting leaves its number published
// and says so, and the timer reports it once more as soon as its own call
// returns, or at its next tick; a tick that finds a prepareToPlay reporting
// is skipped. So a prepareToPlay that does not meet the timer reports before
// it returns, any other number is reported within one timer period, and a
// tick calls the host at most twice, however often the audio thread
// publishes while the host answers.
//
// The host's reads cannot take the lock: on Linux the framework's VST3
// wrapper runs its message loop, and so this timer, on a thread of its own
// until an editor opens, while the host reads the latency on its own thread.
// That read against the timer's write is the framework's limit while the
// latency follows Ultra at run time.
class LatencyReport : private juce::Timer
{
public:
    explicit LatencyReport (juce::AudioProcessor& processorToReportFor);
    ~LatencyReport() override;

    // While the host is not playing (in prepareToPlay): reported at once
    // unless the timer is reporting, so that the host compensates from the
    // first block on.
    void reportNow (int samples);

    // Audio thread: no lock and no allocation where the timer reports.
    void publish (int samples);

    // Message thread: what the timer does every period. Sets the published
    // latency, and once more a number that a prepareToPlay left meanwhile.
    void reportPublished();

private:
    void timerCallback() override { reportPublished(); }

    juce::AudioProcessor& processor;
    const bool readOnAudioThread;
    std::atomic<int> published { 0 };
    // Raised by a prepareToPlay that found the timer reporting.
    std::atomic<bool> leftForTimer { false };
    // Re-entrant: the host may answer the announcement by preparing again on
    // the same thread, which then reports at once.
    juce::CriticalSection reportLock;
};

} // namespace vellumor
