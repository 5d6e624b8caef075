#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <optional>

namespace vellumor
{

// Shows the frame of a film strip that a published value selects, redrawn
// sixty times a second. The value is written by the audio thread; each paint
// reads it once.
class FilmStripComponent : public juce::Component,
                           public juce::Timer
{
public:
    FilmStripComponent (const std::atomic<float>* levelSource, float opacity);

    // Shares the picture (no pixel copy) and starts the 60 Hz repaints.
    void setFilmStrip (juce::Image strip, unsigned int frameCount);

    void paint (juce::Graphics& g) override;

    // The frame that a value selects among frameCount frames: values below 0
    // give frame 0, a value in [k / n, (k + 1) / n) frame k, 1 and above the
    // last frame. No frame for not-a-number, for a value whose product with
    // the frame count does not fit an int, or for no frames at all.
    static std::optional<int> frameFor (float value, unsigned int frameCount) noexcept;

private:
    void timerCallback() override;

    const std::atomic<float>* levelSource;
    juce::Image filmStrip;
    unsigned int numFrames = 0;
    float opacity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripComponent)
};

} // namespace vellumor
