#include "Voicing.h"

#include <juce_dsp/juce_dsp.h>

namespace vellumor
{

namespace
{

struct VoicingRow
{
    float makeupOffsetDb;
    float highShelfQ;
    float highShelfGainUltraOff;
    float highShelfGainUltraOn;
};

// Indexed [ratio][decay].
// Each setting's voicing: decibels added to the AUTOGAIN make-up, and the Q and
// linear gain of the high shelf near 8 kHz (1 flat, 2.69247 about +8.6 dB;
// Q 0.3818 a gentle slope, 1.16053 a steeper one), without Ultra and with it.
constexpr VoicingRow voicingTable[6][6] = {
    { { 0.91413f, 0.3818f, 2.69247f, 1.8528f },
      { 2.88332f, 0.3818f, 1.68671f, 1.26577f },
      { 2.35069f, 0.3818f, 1.68671f, 1.48355f },
      { 3.35973f, 0.3818f, 1.68671f, 1.3f },
      { 4.01394f, 0.3818f, 1.91378f, 1.3f },
      { 1.90628f, 0.3818f, 1.91378f, 1.515f } },
    { { 2.43648f, 0.3818f, 1.6086f, 1.26492f },
      { 4.03622f, 0.3818f, 1.37201f, 1.3f },
      { 2.14771f, 0.3818f, 1.54906f, 1.5644f },
      { 3.25276f, 0.3818f, 1.54906f, 1.3f },
      { 4.52068f, 0.3818f, 1.58227f, 1.1f },
      { 2.40071f, 0.3818f, 1.61659f, 1.1f } },
    { { 4.0675f, 0.3818f, 1.0f, 1.19641f },
      { 4.05596f, 0.3818f, 1.0f, 1.0f },
      { 4.49261f, 0.3818f, 1.0f, 1.0f },
      { 4.2395f, 0.3818f, 1.0f, 1.0f },
      { 5.10171f, 0.3818f, 1.0f, 1.0f },
      { -2.26733f, 0.3818f, 1.61659f, 1.37f } },
    { { 3.21496f, 0.3818f, 1.0f, 1.0f },
      { 3.89362f, 0.3818f, 1.0f, 1.0f },
      { 4.37223f, 0.3818f, 1.0f, 1.0f },
      { 3.56908f, 0.3818f, 1.41107f, 1.0f },
      { 3.36938f, 0.3818f, 1.0f, 1.0f },
      { 2.05899f, 0.3818f, 1.58922f, 1.38224f } },
    { { 4.59148f, 0.3818f, 1.0f, 1.0f },
      { 3.76679f, 1.16053f, 1.30374f, 1.0f },
      { 4.01101f, 1.16053f, 1.53337f, 1.0f },
      { 6.31206f, 0.3818f, 1.0f, 1.0f },
      { 4.42099f, 0.3818f, 1.25993f, 1.0f },
      { 2.08783f, 0.3818f, 1.0f, 1.0f } },
    { { 3.80914f, 0.3818f, 1.0f, 1.0f },
      { 4.9639f, 0.3818f, 1.0f, 1.0f },
      { 5.65687f, 0.3818f, 1.0f, 1.0f },
      { 6.02802f, 0.3818f, 1.0f, 1.0f },
      { 5.70896f, 0.3818f, 1.0f, 1.0f },
      { 2.88989f, 0.3818f, 1.0f, 1.0f } },
};

constexpr Voicing neutralVoicing { 2.5f, 0.3818f, 1.0f };

// The high shelf's lift is the air band above its corner. Below 16 kHz, the
// lowest common rate above twice the corner, that band is not there, and the
// corner comes so near half the sample rate that the poles reach or leave the
// unit circle: there the shelf passes the signal as it is.
constexpr float highShelfCorner = 7986.83f;
constexpr double lowestHighShelfRate = 16000.0;
constexpr BiquadCoefficients passThrough { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

// The index of a whole number 0 to 5, or -1.
int stepIndex (float value) noexcept
{
    for (int i = 0; i < 6; ++i)
        if (value == static_cast<float> (i))
            return i;
    return -1;
}

} // namespace

Voicing voicingFor (float ratio, float decay, bool ultra) noexcept
{
    const int r = stepIndex (ratio), d = stepIndex (decay);
    if (r < 0 || d < 0)
        return neutralVoicing;
    const auto& row = voicingTable[r][d];
    return { row.makeupOffsetDb, row.highShelfQ, ultra ? row.highShelfGainUltraOn : row.highShelfGainUltraOff };
}

BiquadCoefficients lowBandCoefficients (double sampleRate, bool ultra)
{
    using Make = juce::dsp::IIR::ArrayCoefficients<float>;
    // A broad lift of the low end: +2.25 dB (1.2957) centred on 62.8 Hz, Q 0.488
    // about two and a half octaves wide. Above 48 kHz without Ultra a shelf of
    // +2.6 dB (1.35) lifts everything below it instead.
    if (sampleRate <= 48000.0 || ultra)
        return Make::makePeakFilter (sampleRate, 62.8151f, 0.488f, 1.2957f);
    return Make::makeLowShelf (sampleRate, 62.8151f, 0.488f, 1.35f);
}

BiquadCoefficients highShelfCoefficients (double sampleRate, const Voicing& voicing)
{
    using Make = juce::dsp::IIR::ArrayCoefficients<float>;
    if (sampleRate < lowestHighShelfRate)
        return passThrough;
    // The voicing's gain lifts (or, at 1, leaves) the air band above about 8 kHz.
    return Make::makeHighShelf (sampleRate, highShelfCorner, voicing.highShelfQ, voicing.highShelfGain);
}

} // namespace vellumor
