/*
 * Calibrates each setting's reference compressor and network so that their measured attack and
 * release meet the panel targets and the network's static gain follows staticGainDb.
 * calibrateTimes is the shared loop: it measures step responses through a caller-supplied Measure
 * and rescales the time constants by target over measured until both are within timingTolerance or
 * ten rounds pass. For the reference, each round first derives the detector scale from a 1 kHz
 * staircase. For the network, each round builds the detector alone, reads its envelope unit over
 * the same staircase, fits the gain curve, writes the model text and loads it back to measure.
 */
#include "ModelCalibration.h"

#include "ModelText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vellumor::sound
{

namespace
{

constexpr int maxCalibrationRounds = 10;

// Levels the detector is read at: from well below the lowest gain step up to +12 dBFS.
const std::vector<double> envelopeLevelsDb { -48, -42, -36, -30, -24, -18, -12, -6, 0, 6, 12 };
// Each 0.6 s stair leaves 0.5 s for the detector to settle before its last 0.1 s is averaged.
constexpr double envelopeStairSeconds = 0.6;
constexpr std::size_t envelopeAverageLength = 8820; // 0.1 s, whole periods of 1 kHz

// Gain steps centred on these sine peaks.
constexpr double lowestStepDb = -36.0, stepSpacingDb = 2.0;
// The fit covers these levels; below them the gain is 1.
constexpr double fitLowDb = -70.0, fitHighDb = 14.0, fitSpacingDb = 0.25;

// Mean of `trace` over the last samples of each stair.
EnvelopeReading readEnvelope (const std::vector<float>& input, const std::vector<std::size_t>& starts,
                              const std::vector<double>& trace)
{
    EnvelopeReading reading;
    reading.levelsDb = envelopeLevelsDb;
    for (std::size_t s = 0; s < starts.size(); ++s)
    {
        // The i-th stair is paired with envelopeLevelsDb[i], so starts must come from
        // envelopeStaircase.
        const auto end = s + 1 < starts.size() ? starts[s + 1] : input.size();
        double sum = 0.0;
        for (auto i = end - envelopeAverageLength; i < end; ++i)
            sum += trace[i];
        reading.envelopes.push_back (sum / double (envelopeAverageLength));
    }
    return reading;
}

std::vector<float> envelopeStaircase (std::vector<std::size_t>& starts)
{
    std::vector<LevelSegment> stairs;
    for (double level : envelopeLevelsDb)
        stairs.push_back ({ level, envelopeStairSeconds });
    return steppedSine (1000.0, stairs, &starts);
}

EnvelopeReading readNetworkEnvelope (const Ballistics& ballistics)
{
    // A null curve builds the detector alone; writing and reloading the text measures the envelope
    // through the same loading path that the finished model uses.
    auto model = loadModel (writeModelText (buildCompressorNetwork (ballistics, nullptr)));
    std::vector<std::size_t> starts;
    const auto input = envelopeStaircase (starts);
    std::vector<double> trace (input.size());
    const auto& hidden = model->getNetwork1().lstm.hiddenState;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        float out;
        // Processes one sample at a time so the envelope unit's hidden state can be recorded after
        // every sample.
        model->process (&input[i], &out, 1);
        trace[i] = hidden[envelopeUnit];
    }
    return readEnvelope (input, starts, trace);
}

// Solves the symmetric positive definite system a x = b in place (Cholesky).
std::vector<double> solveNormalEquations (std::vector<std::vector<double>> a, std::vector<double> b)
{
    const auto n = b.size();
    // Overwrites the lower triangle of a with L, where a = L·Lᵀ; the upper triangle is never read.
    for (std::size_t j = 0; j < n; ++j)
    {
        for (std::size_t k = 0; k < j; ++k)
            a[j][j] -= a[j][k] * a[j][k];
        // A zero or negative pivot means the matrix is not positive definite, so the function
        // throws instead of taking a root.
        if (a[j][j] <= 0.0)
            throw std::runtime_error ("gain curve fit: normal equations are not positive definite");
        a[j][j] = std::sqrt (a[j][j]);
        for (std::size_t i = j + 1; i < n; ++i)
        {
            for (std::size_t k = 0; k < j; ++k)
                a[i][j] -= a[i][k] * a[j][k];
            a[i][j] /= a[j][j];
        }
    }
    // Forward substitution solves L·y = b in place.
    for (std::size_t i = 0; i < n; ++i)
    {
        for (std::size_t k = 0; k < i; ++k)
            b[i] -= a[i][k] * b[k];
        b[i] /= a[i][i];
    }
    // Back substitution solves Lᵀ·x = y, reading Lᵀ as a[k][i]; i-- > 0 counts down to zero
    // without wrapping the unsigned index.
    for (std::size_t i = n; i-- > 0;)
    {
        for (std::size_t k = i + 1; k < n; ++k)
            b[i] -= a[k][i] * b[k];
        b[i] /= a[i][i];
    }
    return b;
}

double curveGain (const GainCurve& curve, double envelope)
{
    // The fit solves for the gain's deviation from 1, so all-zero weights give unity gain at every
    // envelope.
    double gain = 1.0 + curve.constantWeight;
    for (std::size_t k = 0; k < curve.centres.size(); ++k)
        gain += curve.weights[k] * gainStep (envelope, curve.centres[k]);
    return gain;
}

std::vector<double> fitLevelsDb()
{
    std::vector<double> levels;
    // The 1e-9 slack keeps +14 dB in the list despite accumulation; -70 to +14 in 0.25 dB steps
    // gives 337 levels.
    for (double level = fitLowDb; level <= fitHighDb + 1e-9; level += fitSpacingDb)
        levels.push_back (level);
    return levels;
}

using Measure = std::function<std::pair<StepResponse, StepResponse> (const Ballistics&)>;

// Scales the time constants until the measured times meet the targets.
// Returns the ballistics that were measured last.
Ballistics calibrateTimes (const Setting& setting, const TimingTargets& targets, const Measure& measure)
{
    auto ballistics = setting.nominalBallistics();
    for (int round = 0;; ++round)
    {
        const auto [attackStep, releaseStep] = measure (ballistics);
        // An attack target of 0 means there is no target: the ratio is 1, so the attack constant
        // is never rescaled.
        const double attackRatio = targets.attackSeconds > 0.0 ? targets.attackSeconds / attackStep.attackSeconds : 1.0;
        const double releaseRatio = targets.releaseSeconds / releaseStep.releaseSeconds;
        const bool met = std::abs (attackRatio - 1.0) < timingTolerance && std::abs (releaseRatio - 1.0) < timingTolerance;
        // Returns the ballistics that were just measured; after ten rounds it returns the last
        // ones even when they miss the tolerance.
        if (met || round + 1 == maxCalibrationRounds)
            return ballistics;
        // For example, a 0.1 s target measured at 0.125 s gives a ratio of 0.8, so the next round
        // uses 80 % of the attack constant.
        ballistics.attackSeconds *= attackRatio;
        ballistics.releaseSeconds *= releaseRatio;
    }
}

std::pair<StepResponse, StepResponse> measureBothSteps (const TimingTargets& targets, const Runner& run)
{
    auto standard = measureStepResponse (run, standardHoldSeconds);
    // When the release hold equals the standard hold, one run serves both readings instead of two.
    if (targets.releaseHoldSeconds == standardHoldSeconds)
        return { standard, standard };
    return { standard, measureStepResponse (run, targets.releaseHoldSeconds) };
}

} // namespace

TimingTargets panelTimingTargets (const Setting& setting)
{
    TimingTargets targets {};
    // An unreachable attack leaves the target at 0, which calibrateTimes treats as no target.
    if (setting.hasReachableAttack())
        targets.attackSeconds = setting.panelAttack();
    targets.releaseSeconds = setting.nominalRelease();
    targets.releaseHoldSeconds = setting.isAutoRelease() ? autoBurstSeconds : standardHoldSeconds;
    return targets;
}

std::unique_ptr<LstmModel> loadModel (const std::string& text)
{
    auto model = std::make_unique<LstmModel>();
    model->loadJson (juce::MemoryBlock (text.data(), text.size()));
    return model;
}

Runner modelRunner (LstmModel& model)
{
    // The model is captured by reference, so the runner must not outlive it; resetting first makes
    // each call start from reset state.
    return [&model] (const std::vector<float>& input) {
        std::vector<float> output (input.size());
        model.resetState();
        model.process (input.data(), output.data(), int (input.size()));
        return output;
    };
}

Runner referenceRunner (const ReferenceDesign& design)
{
    // Captures the design by value and builds a fresh compressor on every call.
    return [design] (const std::vector<float>& input) { return design.makeCompressor().process (input); };
}

double EnvelopeReading::envelopeAt (double levelDb) const
{
    const auto last = levelsDb.size() - 1;
    std::size_t i = 0;
    // Finds the pair of readings around levelDb, with i capped at last-1 so that i+1 stays in
    // range; this needs at least two readings.
    while (i + 1 < last && levelsDb[i + 1] < levelDb)
        ++i;
    const double lowDb = gainToDecibels (envelopes[i]), highDb = gainToDecibels (envelopes[i + 1]);
    double envelopeDb;
    // Outside the read levels, the envelope is extrapolated at 1 dB per dB from the nearest end:
    // with -48 dBFS reading -50 dB, a level of -60 dBFS gives -62 dB.
    if (levelDb < levelsDb[0])
        envelopeDb = gainToDecibels (envelopes[0]) + levelDb - levelsDb[0];
    else if (levelDb > levelsDb[last])
        envelopeDb = gainToDecibels (envelopes[last]) + levelDb - levelsDb[last];
    else
        envelopeDb = lowDb + (highDb - lowDb) * (levelDb - levelsDb[i]) / (levelsDb[i + 1] - levelsDb[i]);
    return decibelsToGain (envelopeDb);
}

GainCurve fitGainCurve (const EnvelopeReading& reading)
{
    GainCurve curve;
    // The centres are the envelope readings for sine peaks of -36, -34, …, +14 dBFS, one centre
    // per step.
    for (int k = 0; k < gainStepCount; ++k)
        curve.centres.push_back (reading.envelopeAt (lowestStepDb + stepSpacingDb * k));

    // Weighted least squares in relative gain (close to dB), unknowns: the
    // constant weight and one weight per step. Silence must give gain 1 exactly.
    const std::size_t n = curve.centres.size() + 1;
    std::vector<std::vector<double>> normal (n, std::vector<double> (n, 0.0));
    std::vector<double> rhs (n, 0.0);
    // Each row holds 1 for the constant weight followed by every step's value at this envelope;
    // adding weight²·rowᵀ·row and weight²·row·(target−1) builds the weighted normal equations.
    auto addRow = [&] (double envelope, double target, double weight) {
        std::vector<double> row { 1.0 };
        for (double centre : curve.centres)
            row.push_back (gainStep (envelope, centre));
        for (std::size_t i = 0; i < n; ++i)
        {
            rhs[i] += weight * weight * row[i] * (target - 1.0);
            for (std::size_t j = 0; j < n; ++j)
                normal[i][j] += weight * weight * row[i] * row[j];
        }
    };
    for (double level : fitLevelsDb())
    {
        const double target = decibelsToGain (staticGainDb (level));
        // A weight of 1/target makes each residual (gain−target)/target, which is about
        // ln(gain/target) and so proportional to the dB error.
        addRow (reading.envelopeAt (level), target, 1.0 / target);
    }
    // The row at envelope 0 with weight 100 counts as much as 10,000 ordinary rows.
    addRow (0.0, 1.0, 100.0);
    // The 1e-9 ridge keeps the matrix positive definite when steps are nearly collinear over the
    // fitted levels.
    for (std::size_t i = 0; i < n; ++i)
        normal[i][i] += 1e-9;

    const auto solution = solveNormalEquations (normal, rhs);
    curve.constantWeight = solution[0];
    curve.weights.assign (solution.begin() + 1, solution.end());
    return curve;
}

GainCurveQuality assessGainCurve (const GainCurve& curve, const EnvelopeReading& reading)
{
    GainCurveQuality quality;
    for (double level : fitLevelsDb())
    {
        const double errorDb = gainToDecibels (curveGain (curve, reading.envelopeAt (level))) - staticGainDb (level);
        quality.largestErrorDb = std::max (quality.largestErrorDb, std::abs (errorDb));
    }
    // Scans 10001 envelope values from 0 up to the reading for a +26 dBFS sine, 12 dB beyond the
    // fit, so largestGain also covers the curve's highest point between steps.
    const double loudest = reading.envelopeAt (fitHighDb + 12.0);
    for (int i = 0; i <= 10000; ++i)
        quality.largestGain = std::max (quality.largestGain, curveGain (curve, loudest * i / 10000.0));
    return quality;
}

ReferenceDesign calibrateReference (const Setting& setting)
{
    // The reference is linear in level up to its static curve: one reading of
    // a 1 kHz sine gives its detector scale.
    auto designFor = [] (const Ballistics& ballistics) {
        // The measuring pass uses a detector scale of 1, and the envelope reading for a 0 dBFS
        // sine then becomes detectorScale.
        ReferenceDesign design { ballistics, 1.0 };
        auto compressor = design.makeCompressor();
        std::vector<std::size_t> starts;
        const auto input = envelopeStaircase (starts);
        std::vector<double> trace (input.size());
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            compressor.processSample (input[i]);
            trace[i] = compressor.getEnvelope();
        }
        const auto reading = readEnvelope (input, starts, trace);
        design.detectorScale = reading.envelopeAt (0.0);
        return design;
    };
    const auto targets = panelTimingTargets (setting);
    const auto ballistics = calibrateTimes (setting, targets, [&] (const Ballistics& b) {
        return measureBothSteps (targets, referenceRunner (designFor (b)));
    });
    // calibrateTimes returns only ballistics, so the design is rebuilt from them.
    return designFor (ballistics);
}

NetworkDesign calibrateNetwork (const Setting& setting, const ReferenceDesign& reference)
{
    auto targets = panelTimingTargets (setting);
    // Without a reachable panel attack, the network targets the reference's measured attack, so
    // the network follows the reference instead of having an untargeted attack.
    if (targets.attackSeconds == 0.0)
        targets.attackSeconds = measureStepResponse (referenceRunner (reference), standardHoldSeconds).attackSeconds;

    NetworkDesign design;
    auto designFor = [] (const Ballistics& ballistics) {
        NetworkDesign d;
        d.ballistics = ballistics;
        const auto reading = readNetworkEnvelope (ballistics);
        d.curve = fitGainCurve (reading);
        d.quality = assessGainCurve (d.curve, reading);
        d.text = writeModelText (buildCompressorNetwork (ballistics, &d.curve));
        return d;
    };
    const auto ballistics = calibrateTimes (setting, targets, [&] (const Ballistics& b) {
        // Each round overwrites design, so after the loop it holds the last design that was built
        // and measured.
        design = designFor (b);
        auto model = loadModel (design.text);
        return measureBothSteps (targets, modelRunner (*model));
    });
    // The design last measured is the one calibrated.
    if (design.ballistics.attackSeconds != ballistics.attackSeconds
        || design.ballistics.releaseSeconds != ballistics.releaseSeconds)
        design = designFor (ballistics);
    return design;
}

} // namespace vellumor::sound
