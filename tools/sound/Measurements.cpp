/*
 * Generates phase-continuous stepped test sines and turns a runner's output into static gains,
 * time constants and distortion. steppedSine is the only signal source here, and it records where
 * each segment starts. The measurement functions use those starts to place analysis windows that
 * end where a segment ends, after the response has had the rest of the segment to settle. Segment
 * lengths snap to a grid of zeroCrossingGrid samples, so level jumps land on zero crossings and
 * fixed windows hold whole periods. windowedGainDb produces a running 1 ms gain trace, and
 * timeTo63Percent scans that trace for attack and release.
 */
#include "Measurements.h"

#include "SoundDesign.h"

#include <cmath>

namespace vellumor::sound
{

namespace
{

constexpr double pi = 3.14159265358979323846;
// 5 ms: whole periods of 1 kHz and 10 kHz, half periods of 100 Hz.
constexpr std::size_t zeroCrossingGrid = 441;
// 0.1 s: whole periods of all three test frequencies.
constexpr std::size_t analysisLength = 8820;
constexpr std::size_t gainWindowLength = 88; // 1 ms
constexpr double stepLowDb = -30.0, stepHighDb = -10.0;
constexpr double settleSeconds = 1.0;

std::size_t gridLength (double seconds)
{
    // Rounds the duration to the nearest whole number of grid cells, with at least one: a quotient
    // of 119.6 becomes 120 cells (52920 samples), and a tiny or zero duration still gives one cell
    // of 441 samples.
    const auto cells = static_cast<std::size_t> (std::lround (seconds * designSampleRate / double (zeroCrossingGrid)));
    return std::max<std::size_t> (1, cells) * zeroCrossingGrid;
}

double energy (const std::vector<float>& x, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (auto i = begin; i < end; ++i)
        sum += double (x[i]) * double (x[i]);
    return sum;
}

// Time from `from` until gain first passes 63 % of the way from its value just
// before `from` to `settled`, interpolated between samples.
double timeTo63Percent (const std::vector<double>& gainDb, std::size_t from, double settled)
{
    // Precondition: from ≥ 1, because the reference value is the sample just before the step.
    const double start = gainDb[from - 1];
    const double target = start + 0.63 * (settled - start);
    // The sign lets one comparison find the crossing whether the gain falls (attack) or rises
    // (release).
    const double direction = settled < start ? -1.0 : 1.0;
    for (auto i = from; i < gainDb.size(); ++i)
    {
        if ((gainDb[i] - target) * direction >= 0.0)
        {
            const double previous = gainDb[i - 1];
            // Linear interpolation gives where, between samples i-1 and i, the trace meets the
            // target.
            const double fraction = (target - previous) / (gainDb[i] - previous);
            // The crossing sits at sample (i-1)+fraction and is timed from sample from; for
            // example, from=100 with a crossing halfway between 104 and 105 gives 4.5 samples.
            return (double (i - from) - 1.0 + fraction) / designSampleRate;
        }
    }
    // If the target is never reached, the result is the time to the end of the trace, which is
    // only a lower bound and not an error.
    return double (gainDb.size() - from) / designSampleRate;
}

} // namespace

std::vector<float> steppedSine (double frequency, const std::vector<LevelSegment>& segments,
                                std::vector<std::size_t>* boundaries)
{
    std::vector<float> signal;
    for (const auto& segment : segments)
    {
        // Pushed before the segment is filled, so each entry is the index of that segment's first
        // sample.
        if (boundaries != nullptr)
            boundaries->push_back (signal.size());
        const double amplitude = decibelsToGain (segment.levelDb);
        const auto end = signal.size() + gridLength (segment.seconds);
        for (auto n = signal.size(); n < end; ++n)
            signal.push_back (static_cast<float> (amplitude * std::sin (2.0 * pi * frequency * double (n) / designSampleRate)));
    }
    return signal;
}

std::vector<double> measureStaticGains (const Runner& run, double frequency, const std::vector<double>& levelsDb,
                                        double stairSeconds)
{
    std::vector<LevelSegment> stairs;
    for (double level : levelsDb)
        stairs.push_back ({ level, stairSeconds });
    std::vector<std::size_t> starts;
    const auto input = steppedSine (frequency, stairs, &starts);
    const auto output = run (input);

    std::vector<double> gains;
    for (std::size_t s = 0; s < starts.size(); ++s)
    {
        const auto end = s + 1 < starts.size() ? starts[s + 1] : input.size();
        // The window is the last analysisLength samples of each stair, so every stair must be at
        // least 0.1 s long; the default 0.5 s leaves 0.4 s to settle first.
        const auto begin = end - analysisLength;
        // Uses the same sample range of input and output, so the output must be at least as long
        // as the input.
        gains.push_back (10.0 * std::log10 (energy (output, begin, end) / energy (input, begin, end)));
    }
    return gains;
}

std::vector<double> windowedGainDb (const std::vector<float>& input, const std::vector<float>& output)
{
    std::vector<double> gains (input.size(), 0.0);
    double inputSum = 0.0, outputSum = 0.0;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        inputSum += double (input[i]) * double (input[i]);
        outputSum += double (output[i]) * double (output[i]);
        // Running sums: each new sample is added and the one that left the 88-sample window is
        // subtracted; the first 88 samples use a partial window.
        if (i >= gainWindowLength)
        {
            const auto old = i - gainWindowLength;
            inputSum -= double (input[old]) * double (input[old]);
            outputSum -= double (output[old]) * double (output[old]);
        }
        // If either sum is zero (for example, over silence), the gain reads 0 dB rather than an
        // infinite or undefined value.
        gains[i] = inputSum > 0.0 && outputSum > 0.0 ? 10.0 * std::log10 (outputSum / inputSum) : 0.0;
    }
    return gains;
}

StepResponse measureStepResponse (const Runner& run, double holdSeconds, double releaseSeconds)
{
    std::vector<std::size_t> starts;
    const auto input = steppedSine (1000.0,
                                    { { stepLowDb, settleSeconds }, { stepHighDb, holdSeconds }, { stepLowDb, releaseSeconds } },
                                    &starts);
    const auto output = run (input);

    StepResponse response;
    response.gainDb = windowedGainDb (input, output);
    // starts[1] is the first sample at -10 dBFS and starts[2] the first sample back at -30 dBFS.
    const auto up = starts[1], down = starts[2];
    response.stepUpTime = double (up) / designSampleRate;
    response.stepDownTime = double (down) / designSampleRate;
    // The release returns to the gain before the step, which it reaches only
    // after many time constants.
    response.attackSeconds = timeTo63Percent (response.gainDb, up, response.gainDb[down - 1]);
    response.releaseSeconds = timeTo63Percent (response.gainDb, down, response.gainDb[up - 1]);
    return response;
}

Distortion measureDistortion (const Runner& run, double levelDb)
{
    constexpr double frequency = 1000.0;
    const auto input = steppedSine (frequency, { { levelDb, 0.6 } });
    const auto output = run (input);
    // Analyses the last 0.1 s of the 0.6 s sine, which holds whole 1 kHz periods, so each
    // harmonic's correlation falls on an exact frequency bin.
    const auto begin = output.size() - analysisLength;

    Distortion result;
    double fundamental = 0.0, harmonics = 0.0;
    // Takes every harmonic of 1 kHz up to half the sample rate.
    const int highestHarmonic = int (designSampleRate / 2.0 / frequency);
    for (int h = 1; h <= highestHarmonic; ++h)
    {
        double re = 0.0, im = 0.0;
        for (auto i = begin; i < output.size(); ++i)
        {
            // Uses the absolute sample index, matching the phase that steppedSine gave the input.
            const double phase = 2.0 * pi * frequency * h * double (i) / designSampleRate;
            re += output[i] * std::cos (phase);
            im += output[i] * std::sin (phase);
        }
        const double power = re * re + im * im;
        (h == 1 ? fundamental : harmonics) += power;
    }
    for (auto i = begin; i < output.size(); ++i)
        result.dc += output[i];
    result.dc /= double (analysisLength);
    // The square root of the power ratio gives the ratio of the RMS amplitudes.
    result.thd = std::sqrt (harmonics / fundamental);
    return result;
}

double largestSampleGain (const std::vector<float>& input, const std::vector<float>& output, float floor)
{
    double largest = 0.0;
    // Iterates over the input's length, so the output must be at least as long as the input.
    for (std::size_t i = 0; i < input.size(); ++i)
        if (std::abs (input[i]) > floor)
            largest = std::max (largest, std::abs (double (output[i]) / double (input[i])));
    return largest;
}

} // namespace vellumor::sound
