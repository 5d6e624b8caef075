#pragma once

#include "../EmbeddedArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vellumor
{

// How a knob's value picks a frame of its film strip.
enum class KnobFrameRule
{
    bipolar,      // 130 frames: left half read backwards from the centre, right half forwards from 65
    steps58,      // 60 frames, 0 to 58 shown
    steps59,      // 60 frames, all shown
    sixPositions  // 6 frames, one per whole step
};

// The frame that a value in [minimum, maximum] shows under a rule. Values
// outside the range, not-a-number and a range of zero width are held to the
// range, so no frame outside the strip is ever picked.
int knobFrameFor (KnobFrameRule rule, double value, double minimum, double maximum) noexcept;

// Draws one frame of a strip of numFrames frames over (0, 0, width, height).
void drawKnobFrame (juce::Graphics& g, const juce::Image& strip, int numFrames, int frame, int width, int height);

// A knob drawn as one frame of a film strip, chosen from the slider's value.
// It keeps no state per knob, so one object can serve several knobs.
template <KnobFrameRule rule, const pictures::PictureSpec& picture>
class FilmStripKnobLook : public juce::LookAndFeel_V4
{
public:
    FilmStripKnobLook() : knobStrip (loadPicture (picture)) {}

    void drawRotarySlider (juce::Graphics& g, int /*x*/, int /*y*/, int width, int height,
                           float /*sliderPos*/, float /*rotaryStartAngle*/, float /*rotaryEndAngle*/,
                           juce::Slider& slider) override
    {
        const int frame = knobFrameFor (rule, slider.getValue(), slider.getMinimum(), slider.getMaximum());
        drawKnobFrame (g, knobStrip, picture.frames, frame, width, height);
    }

private:
    juce::Image knobStrip;
};

using CustomLookAndFeelBI = FilmStripKnobLook<KnobFrameRule::bipolar, pictures::trimKnob>;
using CustomLookAndFeelREV = FilmStripKnobLook<KnobFrameRule::steps58, pictures::lowPassKnob>;
using CustomLookAndFeelKn = FilmStripKnobLook<KnobFrameRule::steps58, pictures::highPassKnob>;
using CustomLookAndFeelA = FilmStripKnobLook<KnobFrameRule::steps59, pictures::driveKnob>;
using CustomLookAndFeelC = FilmStripKnobLook<KnobFrameRule::steps58, pictures::outputKnob>;
using CustomLookAndFeelD = FilmStripKnobLook<KnobFrameRule::sixPositions, pictures::decayKnob>;
using CustomLookAndFeelE = FilmStripKnobLook<KnobFrameRule::sixPositions, pictures::ratioKnob>;
using CustomLookAndFeelF = FilmStripKnobLook<KnobFrameRule::steps59, pictures::mixKnob>;

} // namespace vellumor
