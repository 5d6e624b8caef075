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
    const juce::ScopedLock lock (reportLock);
    published.store (samples, std::memory_order_relaxed);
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
    // Read under the lock too: a number read before prepareToPlay reported
    // would otherwise overwrite the fresh one until the next tick.
    const juce::ScopedLock lock (reportLock);
    processor.setLatencySamples (published.load (std::memory_order_relaxed));
}

} // namespace vellumor
