#pragma once

// The LSTM weights that make the network a compressor, in the model text's
// layout (gate blocks i, f, g, o of 40 rows each).

#include "SoundDesign.h"

#include <array>
#include <vector>

namespace vellumor::sound
{

constexpr int unitCount = 40;
constexpr int gateRowCount = 4 * unitCount;

struct ModelWeights
{
    std::array<float, gateRowCount> inputWeights {};
    std::array<std::array<float, unitCount>, gateRowCount> recurrentWeights {};
    std::array<float, gateRowCount> bias {};
    std::array<float, unitCount> denseWeights {};
    float denseBias = 0.0f;
};

// Where the envelope lives, for the detector calibration.
constexpr int envelopeUnit = 6;

// Sigmoid steps of the envelope that the gain is built from: unit k passes
// the signal with weight weights[k] once the envelope nears centres[k].
struct GainCurve
{
    double constantWeight = 0.0;
    std::vector<double> centres; // envelope values (the envelope unit's output)
    std::vector<double> weights;
};

constexpr int gainStepCount = 26;
constexpr double gainStepSharpness = 4.0; // the sigmoid's slope at its centre, in units of envelope / centre

// The step of centre c at envelope e: sigmoid (sharpness * (e / c - 1)).
double gainStep (double envelope, double centre);

// The detector alone (rectifiers, peak catcher, envelopes) when curve is
// null; with a curve the whole compressor.
ModelWeights buildCompressorNetwork (const Ballistics& ballistics, const GainCurve* curve);

} // namespace vellumor::sound
