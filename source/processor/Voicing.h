#pragma once

#include <array>

namespace vellumor
{

// The make-up offset and high-shelf voicing of one Ratio/Decay Time setting.
struct Voicing
{
    float makeupOffsetDb;
    float highShelfQ;
    float highShelfGain;
};

// Looks the setting up by exact comparison with the whole numbers 0 to 5;
// any other value gets the neutral voicing.
Voicing voicingFor (float ratio, float decay, bool ultra) noexcept;

// Biquad coefficients as the framework's filters take them.
using BiquadCoefficients = std::array<float, 6>;

// The fixed low-band filter: a peak up to 48 kHz or in Ultra mode, a low
// shelf above 48 kHz without it.
BiquadCoefficients lowBandCoefficients (double sampleRate, bool ultra);

// The high shelf of a voicing; flat below 16 kHz, where there is no air band to lift.
BiquadCoefficients highShelfCoefficients (double sampleRate, const Voicing& voicing);

} // namespace vellumor
