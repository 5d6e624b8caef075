/*
 * Runs the reference compressor sample by sample: a peak catcher on the rectified input, a main
 * envelope with switched one-pole attack and release, an optional slow envelope for AUTO, then the
 * static-curve gain multiplied into the input. The constructor turns every time constant into a
 * coefficient at designSampleRate once; process resets all state first, so each call starts from
 * silence.
 */
#include "ReferenceCompressor.h"

namespace vellumor::sound
{

namespace
{
// One-pole step towards target with the attack coefficient while rising.
double follow (double value, double target, double attackCoefficient, double releaseCoefficient)
{
    // When target equals value the release coefficient is chosen, but the step is zero.
    return value + (target > value ? attackCoefficient : releaseCoefficient) * (target - value);
}
} // namespace

ReferenceCompressor::ReferenceCompressor (const Ballistics& ballistics, double scale)
    : peakDecay (onePoleCoefficient (peakDecaySeconds)),
      attack (onePoleCoefficient (ballistics.attackSeconds)),
      release (onePoleCoefficient (ballistics.releaseSeconds)),
      slowAttack (onePoleCoefficient (autoSlowAttackSeconds)),
      slowRelease (onePoleCoefficient (autoSlowReleaseSeconds)),
      autoRelease (ballistics.autoRelease),
      detectorScale (scale)
{
}

void ReferenceCompressor::reset()
{
    peak = envelope = slowEnvelope = 0.0;
}

double ReferenceCompressor::processSample (double x)
{
    const double rectified = std::abs (x);
    // A louder sample is caught at once; otherwise the peak decays toward the rectified input.
    peak = rectified > peak ? rectified : peak + peakDecay * (rectified - peak);

    double releaseNow = release;
    if (autoRelease)
    {
        slowEnvelope = follow (slowEnvelope, peak, slowAttack, slowRelease);
        // After a long loud passage the slow envelope is near the peak, so the fast release stops
        // at 70 % of it and the slow release takes over; after a short burst the slow envelope is
        // still small, so the fast release carries the envelope further down.
        if (envelope <= autoHoldFraction * slowEnvelope)
            releaseNow = slowRelease;
    }
    envelope = follow (envelope, peak, attack, releaseNow);

    // Dividing by detectorScale makes a steady sine's envelope read as its peak; an envelope of
    // zero gives -200 dB, which the static curve maps to no gain change.
    const double levelDb = gainToDecibels (envelope / detectorScale);
    return x * decibelsToGain (staticGainDb (levelDb));
}

std::vector<float> ReferenceCompressor::process (const std::vector<float>& input)
{
    reset();
    std::vector<float> output (input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        output[i] = static_cast<float> (processSample (input[i]));
    return output;
}

} // namespace vellumor::sound
