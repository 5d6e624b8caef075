#pragma once

#include <juce_events/juce_events.h>

namespace vellumor::testing
{

inline void pumpMessages (int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until done() holds or the limit passes; returns done().
template <typename Condition>
bool pumpUntil (Condition done, int limitMilliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (limitMilliseconds);
    while (! done() && juce::Time::getMillisecondCounter() < end)
        pumpMessages (10);
    return done();
}

} // namespace vellumor::testing
