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
    processor.setLatencySamples (published.load (std::memory_order_relaxed));
}

} // namespace vellumor
