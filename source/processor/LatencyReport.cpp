#include "LatencyReport.h"

namespace vellumor
{

namespace
{
// Well within the time a host takes to restart its delay compensation.
constexpr int checkIntervalMilliseconds = 50;
} // namespace

LatencyReport::LatencyReport (juce::AudioProcessor& processorToReportFor)
    : processor (processorToReportFor),
      readOnAudioThread (processorToReportFor.wrapperType == juce::AudioProcessor::wrapperType_LV2)
{
    if (! readOnAudioThread)
        startTimer (checkIntervalMilliseconds);
}

LatencyReport::~LatencyReport() { stopTimer(); }

void LatencyReport::reportNow (int samples)
{
    // Published first: when the timer holds the lock, it reports this number.
    // Both atomics are sequentially consistent here, so a timer that clears
    // or takes the flag after it is raised reads this number or a later one.
    published.store (samples);
    const juce::ScopedTryLock lock (reportLock);
    if (lock.isLocked())
        processor.setLatencySamples (samples);
    else
        leftForTimer.store (true);
}

void LatencyReport::publish (int samples)
{
    if (readOnAudioThread)
        processor.setLatencySamples (samples);
    else
        published.store (samples, std::memory_order_relaxed);
}

void LatencyReport::reportPublished()
{
    const juce::ScopedTryLock lock (reportLock);
    if (! lock.isLocked())
        return;

    // A number left before this call is the one it reports.
    leftForTimer.store (false);
    processor.setLatencySamples (published.load());

    // The host may have prepared the plug-in while the call was inside it:
    // that number is reported once more before the lock goes. Whatever the
    // audio thread publishes meanwhile waits for the next tick, so a host
    // slow to answer is called at most twice per tick.
    if (leftForTimer.exchange (false))
        processor.setLatencySamples (published.load());
}

} // namespace vellumor
