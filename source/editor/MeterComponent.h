#pragma once

#include "FilmStripComponent.h"

namespace vellumor
{

// One horizontal output-level bar. It watches the second float of a channel's
// published level pair (the output level); the first is never read.
class MeterComponent : public juce::Component
{
public:
    static constexpr unsigned int meterFrames = 38;

    explicit MeterComponent (const std::atomic<float>* levelPair);

    void resized() override;

private:
    FilmStripComponent levelStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};

} // namespace vellumor
