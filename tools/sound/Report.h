#pragma once

#include "Evaluation.h"
#include "ModelCalibration.h"

#include <string>
#include <vector>

namespace vellumor::sound
{

// Everything the report says about one model.
struct ModelRecord
{
    Setting setting;
    ReferenceDesign reference;
    NetworkDesign network;
    StaticComparison at1k, at100, at10k, at50;
    Timing timing;
    double largestThd = 0.0, largestDc = 0.0;
    NoiseBurstResult noise;
    StepResponse step; // the model's standard step, for the plot
};

ModelRecord evaluateModel (const Setting& setting, const ReferenceDesign& reference, const NetworkDesign& network);

// The table (Markdown) and the figure of all models.
void writeReport (const std::vector<ModelRecord>& records, const std::string& directory);

// The reference compressor's static curve and step responses, for the README.
void writeReferencePlots (const std::vector<ModelRecord>& records, const std::string& directory);

} // namespace vellumor::sound
