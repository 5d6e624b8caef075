#pragma once

// The measured goals of a model against its reference, as the report and the
// tests state them.

#include "Measurements.h"
#include "SoundDesign.h"

#include <vector>

namespace vellumor::sound
{

// -60 to +6 dBFS in 3 dB steps.
std::vector<double> staticCurveLevelsDb();

struct StaticComparison
{
    std::vector<double> levelsDb, modelDb, referenceDb;
    double largestDifferenceDb = 0.0;
};

StaticComparison compareStaticCurves (const Runner& model, const Runner& reference, double frequency);

struct Timing
{
    double attackSeconds = 0.0;
    double releaseSeconds = 0.0;        // after the standard step
    double burstReleaseSeconds = 0.0;   // AUTO only: after a short burst
    double passageReleaseSeconds = 0.0; // AUTO only: after a long loud passage
};

Timing measureTiming (const Runner& run, bool autoRelease);

// A noise burst at +12 dBFS, then silence long enough for the envelope to
// let go (AUTO holds a blast for seconds), then a quiet sine.
struct NoiseBurstResult
{
    bool finite = true;
    double largestGain = 0.0;       // |output / input| over the burst
    double largestSilentOutput = 0.0; // |output| from 10 ms into the silence on
    double finalSilentOutput = 0.0;   // |output| over the silence's last 0.5 s (less 10 ms)
    double gainAfterSilenceDb = 0.0; // of a quiet sine after the silence
};

NoiseBurstResult runNoiseBurst (const Runner& run, bool autoRelease);

} // namespace vellumor::sound
