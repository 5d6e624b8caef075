#pragma once

// Builds each setting's model and its reference: sets the time constants so
// that the measured attack and release meet the panel, and the gain curve so
// that the static curve reads sine peaks.

#include "CompressorNetwork.h"
#include "Measurements.h"
#include "ReferenceCompressor.h"

#include "model/LstmModel.h"

#include <memory>
#include <string>

namespace vellumor::sound
{

// What the calibration aims the two times at.
struct TimingTargets
{
    double attackSeconds;  // 0: the attack keeps its nominal time constant
    double releaseSeconds; // AUTO: after a short burst
    double releaseHoldSeconds;
};

// The panel's times; the attacks below 1 ms are left at their time constants.
TimingTargets panelTimingTargets (const Setting& setting);

// The calibration ends once both measured times are this close to their
// targets (as a fraction).
constexpr double timingTolerance = 0.003;

// Loud time of the standard step test.
constexpr double standardHoldSeconds = 0.5;
// Loud time before the step back that AUTO's release is calibrated after, and
// the long loud passage it is compared with.
constexpr double autoBurstSeconds = 0.05;
constexpr double autoPassageSeconds = 2.0;

// A model loaded from its text, on the heap (it is large).
std::unique_ptr<LstmModel> loadModel (const std::string& text);
Runner modelRunner (LstmModel& model);

// Steady envelope of a 1 kHz sine at each level, as the detector of a
// network or of the reference reads it.
struct EnvelopeReading
{
    std::vector<double> levelsDb;
    std::vector<double> envelopes;
    double envelopeAt (double levelDb) const; // interpolated in dB, extended with slope 1
};

GainCurve fitGainCurve (const EnvelopeReading& reading);

struct GainCurveQuality
{
    double largestErrorDb = 0.0; // against the static curve over -70 to +14 dBFS
    double largestGain = 0.0;    // over every envelope from 0 up
};
GainCurveQuality assessGainCurve (const GainCurve& curve, const EnvelopeReading& reading);

struct ReferenceDesign
{
    Ballistics ballistics;
    double detectorScale = 1.0;
    ReferenceCompressor makeCompressor() const { return { ballistics, detectorScale }; }
};

struct NetworkDesign
{
    Ballistics ballistics;
    GainCurve curve;
    GainCurveQuality quality;
    std::string text;
};

// Both calibrate with the same measurements; the network with LstmModel
// itself, against the panel's times and, for attacks below 1 ms, against the
// reference's measured attack.
ReferenceDesign calibrateReference (const Setting& setting);
NetworkDesign calibrateNetwork (const Setting& setting, const ReferenceDesign& reference);

Runner referenceRunner (const ReferenceDesign& design);

} // namespace vellumor::sound
