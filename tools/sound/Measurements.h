#pragma once

// Test signals and the measurements that the goals are stated in, applied
// alike to the reference compressor and to the models.

#include <cstddef>
#include <functional>
#include <vector>

namespace vellumor::sound
{

// Runs a whole signal through a compressor from its reset state.
using Runner = std::function<std::vector<float> (const std::vector<float>&)>;

struct LevelSegment
{
    double levelDb; // sine peak, dBFS
    double seconds; // rounded to whole zero crossings of the test frequencies
};

// A phase-continuous sine whose level jumps at the segment boundaries, which
// fall on zero crossings of 100 Hz, 1 kHz and 10 kHz. Fills boundaries with
// the first sample of every segment when given.
std::vector<float> steppedSine (double frequency, const std::vector<LevelSegment>& segments,
                                std::vector<std::size_t>* boundaries = nullptr);

// Settled gain change of a sine at each level, in dB: a rising staircase,
// each stair measured over its last 0.1 s.
std::vector<double> measureStaticGains (const Runner& run, double frequency, const std::vector<double>& levelsDb,
                                        double stairSeconds = 0.5);

// Gain in dB over the 1 ms window that ends at each sample.
std::vector<double> windowedGainDb (const std::vector<float>& input, const std::vector<float>& output);

struct StepResponse
{
    double attackSeconds = 0.0;  // to 63 % of the gain change after the step up
    double releaseSeconds = 0.0; // to 63 % of the way back after the step down
    double stepUpTime = 0.0, stepDownTime = 0.0;
    std::vector<double> gainDb; // the 1 ms window gain of every sample
};

// A 1 kHz sine at -30 dBFS, -10 dBFS for holdSeconds, then -30 dBFS again.
StepResponse measureStepResponse (const Runner& run, double holdSeconds, double releaseSeconds = 1.5);

struct Distortion
{
    double thd = 0.0; // harmonics 2 and up over the fundamental, as a fraction
    double dc = 0.0;  // mean of the output
};

// A settled 1 kHz sine at levelDb.
Distortion measureDistortion (const Runner& run, double levelDb);

// Largest |output / input| over the samples where |input| exceeds floor.
double largestSampleGain (const std::vector<float>& input, const std::vector<float>& output, float floor);

} // namespace vellumor::sound
