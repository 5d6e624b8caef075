#include "CompressorNetwork.h"

#include <cmath>

namespace vellumor::sound
{

namespace
{

// Unit roles.
constexpr int positiveRectifier = 0, negativeRectifier = 1;
constexpr int positiveComparator = 2, negativeComparator = 3;
constexpr int peakCatcher = 4;
constexpr int attackComparator = 5; // on while the peak is above the envelope
constexpr int fastReleaseSwitch = 7; // AUTO: on while releasing above the hold level
constexpr int slowAttackComparator = 8, slowEnvelope = 9;
constexpr int constantGainUnit = 10, firstGainStep = 11;
static_assert (firstGainStep + gainStepCount <= unitCount, "the gain steps must fit the layer");

enum Block : int { inputGate = 0, forgetGate = 1, candidate = 2, outputGate = 3 };

// A saturated gate: sigmoid (saturation) is 1 and tanh (saturation) is 1 to float precision.
constexpr double saturation = 20.0;
// Input scale of the level detector and of the signal path; small, so that
// the tanh of the cells stays within a fraction of a percent of linear.
constexpr double detectorScale = 0.01;
constexpr double signalScale = 0.005;
// Switch sharpness: makes rectifiers and comparators clean 0/1 switches.
constexpr double rectifierSharpness = 1.0e5;
constexpr double comparatorSharpness = 2.0e6;
// A comparator's output when on.
const double switchOn = std::tanh (1.0);

double logit (double p) { return std::log (p / (1.0 - p)); }

class Layout
{
public:
    explicit Layout (ModelWeights& w) : weights (w) {}

    void input (Block b, int unit, double value) { weights.inputWeights[row (b, unit)] = float (value); }
    void recurrent (Block b, int unit, int from, double value)
    {
        weights.recurrentWeights[row (b, unit)][static_cast<std::size_t> (from)] = float (value);
    }
    void bias (Block b, int unit, double value) { weights.bias[row (b, unit)] = float (value); }

    // Input gate open and forget gate shut: the cell holds this step's candidate only.
    void memoryless (int unit)
    {
        bias (inputGate, unit, saturation);
        bias (forgetGate, unit, -saturation);
    }

    // A memoryless unit whose cell is 1, so that its output is tanh (1) times its output gate.
    void comparator (int unit)
    {
        memoryless (unit);
        bias (candidate, unit, saturation);
    }

    // A one-pole follower of unit `source`: c += alpha (source - c), alpha the
    // sum of coefficient logits switched on by the given comparators.
    struct Switched
    {
        int comparatorUnit;
        double coefficient;
    };
    void follower (int unit, int source, double baseCoefficient, std::initializer_list<Switched> switches)
    {
        const double base = logit (baseCoefficient);
        bias (inputGate, unit, base);
        bias (forgetGate, unit, -base);
        for (const auto& s : switches)
        {
            const double shift = (logit (s.coefficient) - base) / switchOn;
            recurrent (inputGate, unit, s.comparatorUnit, shift);
            recurrent (forgetGate, unit, s.comparatorUnit, -shift);
        }
        recurrent (candidate, unit, source, 1.0);
        bias (outputGate, unit, saturation);
    }

private:
    static std::size_t row (Block b, int unit) { return static_cast<std::size_t> (int (b) * unitCount + unit); }
    ModelWeights& weights;
};

void buildPeakDetector (Layout& layout)
{
    // Rectifiers: a cell of tanh (scale * x) let through only for one sign.
    for (int unit : { positiveRectifier, negativeRectifier })
    {
        const double sign = unit == positiveRectifier ? 1.0 : -1.0;
        layout.memoryless (unit);
        layout.input (candidate, unit, detectorScale);
        layout.input (outputGate, unit, sign * rectifierSharpness);
    }

    // Comparators: on while the rectified input exceeds the held peak.
    for (int unit : { positiveComparator, negativeComparator })
    {
        const double sign = unit == positiveComparator ? 1.0 : -1.0;
        layout.comparator (unit);
        layout.input (outputGate, unit, sign * comparatorSharpness * detectorScale);
        layout.recurrent (outputGate, unit, peakCatcher, -comparatorSharpness);
    }

    // Peak catcher: takes the rectified input while a comparator is on,
    // otherwise falls toward it with the peak decay. The forget gate is the
    // input gate's complement, so a comparator caught halfway between off and
    // on (the input level with the held peak) blends the two instead of
    // letting the cell lose half its peak in one sample.
    const double decayLogit = logit (onePoleCoefficient (peakDecaySeconds));
    layout.bias (inputGate, peakCatcher, decayLogit);
    layout.bias (forgetGate, peakCatcher, -decayLogit);
    for (int unit : { positiveComparator, negativeComparator })
    {
        const double shift = (saturation - decayLogit) / switchOn;
        layout.recurrent (inputGate, peakCatcher, unit, shift);
        layout.recurrent (forgetGate, peakCatcher, unit, -shift);
    }
    layout.recurrent (candidate, peakCatcher, positiveRectifier, 1.0);
    layout.recurrent (candidate, peakCatcher, negativeRectifier, -1.0);
    layout.bias (outputGate, peakCatcher, saturation);
}

// A comparator that is on while unit `above` exceeds unit `below`.
void buildComparator (Layout& layout, int unit, int above, int below)
{
    layout.comparator (unit);
    layout.recurrent (outputGate, unit, above, comparatorSharpness);
    layout.recurrent (outputGate, unit, below, -comparatorSharpness);
}

void buildEnvelope (Layout& layout, const Ballistics& ballistics)
{
    const double attack = onePoleCoefficient (ballistics.attackSeconds);
    const double release = onePoleCoefficient (ballistics.releaseSeconds);
    buildComparator (layout, attackComparator, peakCatcher, envelopeUnit);

    if (! ballistics.autoRelease)
    {
        layout.follower (envelopeUnit, peakCatcher, release, { { attackComparator, attack } });
        return;
    }

    // The slow envelope and its own attack comparator.
    buildComparator (layout, slowAttackComparator, peakCatcher, slowEnvelope);
    layout.follower (slowEnvelope, peakCatcher, onePoleCoefficient (autoSlowReleaseSeconds),
                     { { slowAttackComparator, onePoleCoefficient (autoSlowAttackSeconds) } });

    // Fast release only while the envelope is above the hold level and not
    // attacking: the input gate tests the first, the output gate the second,
    // so the switch never overlaps the attack comparator.
    layout.bias (forgetGate, fastReleaseSwitch, -saturation);
    layout.bias (candidate, fastReleaseSwitch, saturation);
    layout.recurrent (inputGate, fastReleaseSwitch, envelopeUnit, comparatorSharpness);
    layout.recurrent (inputGate, fastReleaseSwitch, slowEnvelope, -comparatorSharpness * autoHoldFraction);
    layout.recurrent (outputGate, fastReleaseSwitch, envelopeUnit, comparatorSharpness);
    layout.recurrent (outputGate, fastReleaseSwitch, peakCatcher, -comparatorSharpness);

    layout.follower (envelopeUnit, peakCatcher, onePoleCoefficient (autoSlowReleaseSeconds),
                     { { attackComparator, attack }, { fastReleaseSwitch, release } });
}

// Gain units hold scale * x in their cells and open their output gates with
// the envelope, so the dense layer sums x * weight * step (envelope).
void buildGain (Layout& layout, ModelWeights& weights, const GainCurve& curve)
{
    auto signalUnit = [&] (int unit, double gainWeight) {
        layout.memoryless (unit);
        layout.input (candidate, unit, signalScale);
        weights.denseWeights[static_cast<std::size_t> (unit)] = float (gainWeight / signalScale);
    };

    signalUnit (constantGainUnit, curve.constantWeight);
    layout.bias (outputGate, constantGainUnit, saturation);

    for (std::size_t k = 0; k < curve.centres.size(); ++k)
    {
        const int unit = firstGainStep + int (k);
        signalUnit (unit, curve.weights[k]);
        layout.recurrent (outputGate, unit, envelopeUnit, gainStepSharpness / curve.centres[k]);
        layout.bias (outputGate, unit, -gainStepSharpness);
    }
}

} // namespace

double gainStep (double envelope, double centre)
{
    return 1.0 / (1.0 + std::exp (-gainStepSharpness * (envelope / centre - 1.0)));
}

ModelWeights buildCompressorNetwork (const Ballistics& ballistics, const GainCurve* curve)
{
    ModelWeights weights;
    Layout layout (weights);
    buildPeakDetector (layout);
    buildEnvelope (layout, ballistics);
    if (curve != nullptr)
        buildGain (layout, weights, *curve);
    return weights;
}

} // namespace vellumor::sound
