/*
 * Draws one frame of a vertical film strip, chosen by the level the audio thread publishes. Once a
 * strip is set, a 60 Hz timer repaints; each paint maps the value to a frame through frameFor and
 * stretches that band of the strip over the whole component.
 */
#include "FilmStripComponent.h"

#include <algorithm>
#include <cmath>

namespace vellumor
{

FilmStripComponent::FilmStripComponent (const std::atomic<float>* source, float stripOpacity)
    : levelSource (source), opacity (stripOpacity)
{
}

void FilmStripComponent::setFilmStrip (juce::Image strip, unsigned int frameCount)
{
    filmStrip = std::move (strip);
    numFrames = frameCount;
    startTimerHz (60);
}

std::optional<int> FilmStripComponent::frameFor (float value, unsigned int frameCount) noexcept
{
    if (frameCount == 0)
        return std::nullopt;

    const float clamped = std::max (value, 0.0f);  // keeps not-a-number as it is
    const float position = clamped * static_cast<float> (frameCount);
    // 2^31 is the first float that an int cannot hold, so the cast below stays defined. For
    // example, 0.5 with 10 frames gives frame 5, and 1.0 gives position 10, which is clamped to
    // frame 9.
    constexpr float firstBeyondInt = 2147483648.0f;
    if (std::isnan (position) || position >= firstBeyondInt)
        return std::nullopt;

    const auto frame = static_cast<int> (position);
    return std::min (frame, static_cast<int> (frameCount) - 1);
}

void FilmStripComponent::paint (juce::Graphics& g)
{
    if (filmStrip.isNull() || levelSource == nullptr)
        return;

    const auto frame = frameFor (levelSource->load(), numFrames);
    if (! frame.has_value())
        return;

    // Frames are equal bands stacked from the top down. A strip shorter than its frame count gives
    // a height of 0 and draws nothing.
    const int frameHeight = filmStrip.getHeight() / static_cast<int> (numFrames);
    if (frameHeight == 0)
        return;

    g.setOpacity (opacity);
    g.drawImage (filmStrip, 0, 0, getWidth(), getHeight(),
                 0, *frame * frameHeight, filmStrip.getWidth(), frameHeight, false);
}

void FilmStripComponent::timerCallback()
{
    repaint();
}

} // namespace vellumor
