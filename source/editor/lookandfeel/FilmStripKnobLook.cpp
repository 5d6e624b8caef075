#include "FilmStripKnobLook.h"

#include <cmath>

namespace vellumor
{
namespace
{
// The multiplier of a rule: the ceiling of position × steps picks the frame.
// The bipolar and 58-step rules use two fewer steps than frames, so the
// maximum never reaches the strip's last frame.
double stepsOf (KnobFrameRule rule) noexcept
{
    switch (rule)
    {
        case KnobFrameRule::bipolar:      return 128.0;
        case KnobFrameRule::steps58:      return 58.0;
        case KnobFrameRule::steps59:      return 59.0;
        case KnobFrameRule::sixPositions: return 5.0;
    }
    return 0.0;
}

double positionInRange (double value, double minimum, double maximum) noexcept
{
    const double position = (value - minimum) / (maximum - minimum);
    if (! (position > 0.0))  // below the range, zero width, or not a number
        return 0.0;
    return std::min (position, 1.0);
}
} // namespace

int knobFrameFor (KnobFrameRule rule, double value, double minimum, double maximum) noexcept
{
    const auto step = static_cast<int> (std::ceil (positionInRange (value, minimum, maximum) * stepsOf (rule)));
    constexpr int bipolarCentre = 64;
    if (rule == KnobFrameRule::bipolar && step <= bipolarCentre)
        return bipolarCentre - step;
    return step;
}

void drawKnobFrame (juce::Graphics& g, const juce::Image& strip, int numFrames, int frame, int width, int height)
{
    const int stripHeight = strip.getHeight();
    const int sourceHeight = numFrames > 0 ? stripHeight / numFrames : 0;
    if (strip.isNull() || sourceHeight == 0)
        return;

    const int stripWidth = strip.getWidth();
    const int sourceTop = (stripHeight * frame) / numFrames;
    g.drawImage (strip, 0, 0, width, height, 0, sourceTop, stripWidth, sourceHeight, false);
}

} // namespace vellumor
