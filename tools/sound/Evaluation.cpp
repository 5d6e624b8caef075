/*
 * Turns the shared measurements into the goal figures that a model is judged by against its
 * reference. compareStaticCurves runs both runners over the same staircase of levels and keeps the
 * worst dB gap between them. measureTiming reads attack and release from step responses, and with
 * auto release it adds two more release readings after a short and a long loud segment.
 * runNoiseBurst sends a loud noise burst, a silence and a quiet probe sine through one runner in a
 * single pass. From that pass it reads whether the output stayed finite, the peak gain, the
 * leftover output and the probe's gain.
 */
#include "Evaluation.h"

#include "ModelCalibration.h"

#include <cmath>
#include <random>

namespace vellumor::sound
{

std::vector<double> staticCurveLevelsDb()
{
    std::vector<double> levels;
    // Adding 3.0 to whole-number doubles is exact, so the list is exactly -60, -57, …, +6, which
    // is 23 levels.
    for (double level = -60.0; level <= 6.0; level += 3.0)
        levels.push_back (level);
    return levels;
}

StaticComparison compareStaticCurves (const Runner& model, const Runner& reference, double frequency)
{
    StaticComparison result;
    result.levelsDb = staticCurveLevelsDb();
    result.modelDb = measureStaticGains (model, frequency, result.levelsDb);
    result.referenceDb = measureStaticGains (reference, frequency, result.levelsDb);
    // Pairs index i of both gain lists, relying on measureStaticGains returning one gain per level
    // in level order; the maximum starts at 0, so equal curves report 0 dB.
    for (std::size_t i = 0; i < result.levelsDb.size(); ++i)
        result.largestDifferenceDb = std::max (result.largestDifferenceDb, std::abs (result.modelDb[i] - result.referenceDb[i]));
    return result;
}

Timing measureTiming (const Runner& run, bool autoRelease)
{
    Timing timing;
    const auto standard = measureStepResponse (run, standardHoldSeconds);
    timing.attackSeconds = standard.attackSeconds;
    timing.releaseSeconds = standard.releaseSeconds;
    if (autoRelease)
    {
        timing.burstReleaseSeconds = measureStepResponse (run, autoBurstSeconds).releaseSeconds;
        // The low tail after the passage is 3 s instead of the default 1.5 s, so a slower release
        // can still cross 63 % before the signal ends; otherwise timeTo63Percent returns the
        // remaining length.
        timing.passageReleaseSeconds = measureStepResponse (run, autoPassageSeconds, 3.0).releaseSeconds;
    }
    return timing;
}

NoiseBurstResult runNoiseBurst (const Runner& run, bool autoRelease)
{
    constexpr double burstSeconds = 0.5;
    const double silenceSeconds = autoRelease ? 8.0 : 2.0;
    const auto burstLength = std::size_t (burstSeconds * designSampleRate);
    const auto silenceLength = std::size_t (silenceSeconds * designSampleRate);

    std::vector<float> input;
    // The fixed seed makes the burst the same on every call, so the model and the reference see
    // identical noise.
    std::mt19937 random (12345);
    std::uniform_real_distribution<float> noise (-4.0f, 4.0f); // +12 dBFS peaks
    for (std::size_t i = 0; i < burstLength; ++i)
        input.push_back (noise (random));
    input.resize (burstLength + silenceLength, 0.0f);
    // The probe's phase restarts at zero, because steppedSine counts samples from the start of its
    // own signal, not from the end of the silence.
    const auto probe = steppedSine (1000.0, { { -40.0, 0.2 } });
    input.insert (input.end(), probe.begin(), probe.end());

    const auto output = run (input);
    NoiseBurstResult result;
    // Once any sample is NaN or infinite, the && keeps finite false for the rest of the output.
    for (float y : output)
        result.finite = result.finite && std::isfinite (y);
    const std::vector<float> burstIn (input.begin(), input.begin() + long (burstLength));
    const std::vector<float> burstOut (output.begin(), output.begin() + long (burstLength));
    // The 1e-3 floor skips input samples near zero, where output/input would grow without bound
    // and say nothing about the gain.
    result.largestGain = largestSampleGain (burstIn, burstOut, 1e-3f);
    const auto silenceEnd = burstLength + silenceLength;
    // Starts 10 ms after the last burst sample and runs to the end of the silence.
    for (auto i = burstLength + std::size_t (0.01 * designSampleRate); i < silenceEnd; ++i)
        result.largestSilentOutput = std::max (result.largestSilentOutput, double (std::abs (output[i])));
    // Stops 10 ms short of the sine, which a resampler may start early.
    for (auto i = silenceEnd - std::size_t (0.5 * designSampleRate); i < silenceEnd - std::size_t (0.01 * designSampleRate); ++i)
        result.finalSilentOutput = std::max (result.finalSilentOutput, double (std::abs (output[i])));

    double probeIn = 0.0, probeOut = 0.0;
    // Only the second half of the probe counts, so the gain is read after the compressor has had
    // half the probe to respond; with 0.2 s requested, roughly the last 0.1 s is used.
    for (auto i = input.size() - probe.size() / 2; i < input.size(); ++i)
    {
        probeIn += double (input[i]) * input[i];
        probeOut += double (output[i]) * output[i];
    }
    // A ratio of summed squares over the same samples gives the power gain in dB; an all-zero
    // output gives minus infinity.
    result.gainAfterSilenceDb = 10.0 * std::log10 (probeOut / probeIn);
    return result;
}

} // namespace vellumor::sound
