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
    published.store (samples, std::memory_order_relaxed);
    const juce::ScopedTryLock lock (reportLock);
    if (lock.isLocked())
        processor.setLatencySamples (samples);
}

void LatencyReport::publish (int samples)
{
    if (readOnAudioThread)
        processor.setLatencySamples (samples);
    else
        published.store (samples, std::memory_order_relaxed);
}

void LatencyReport::timerCallback()
{
    const juce::ScopedTryLock lock (reportLock);
    if (! lock.isLocked())
        return;

    // The host may have prepared the plug-in while the call was inside it:
    // that number was left published, and is reported before the lock goes.
    int samples = 0;
    do
    {
        samples = published.load (std::memory_order_relaxed);
        processor.setLatencySamples (samples);
    } while (published.load (std::memory_order_relaxed) != samples);
}

} // namespace vellumor
