#pragma once

#include "LstmNetwork.h"

#include <juce_core/juce_core.h>

namespace vellumor
{

// One model slot: a network for each input count, run sample by sample with
// the input added to the network's output. Plain data, no heap memory.
class alignas (64) LstmModel
{
public:
    LstmModel() = default;

    // Parses a model text and fills the network that fits its input size.
    // Throws the JSON library's exceptions, or std::invalid_argument for
    // lists shorter than their shapes or numbers beyond the float range.
    void loadJson (const juce::MemoryBlock& text);

    void resetState() noexcept;

    // out may be the same buffer as in.
    void process (const float* in, float* out, int n) noexcept;
    // Runs the two-input network; a change of conditioning is spread over the block.
    void process (const float* in, float conditioning, float* out, int n) noexcept;

    int getInputSize() const noexcept { return inputSize; }
    const LstmNetwork<1>& getNetwork1() const noexcept { return network1; }
    const LstmNetwork<2>& getNetwork2() const noexcept { return network2; }
    const LstmNetwork<3>& getNetwork3() const noexcept { return network3; }

private:
    int inputSize = 1;
    float lastConditioning = 0.0f;
    float conditioningStep = 0.0f;
    bool conditioningRamping = false;
    LstmNetwork<1> network1;
    LstmNetwork<2> network2;
    LstmNetwork<3> network3;
    float conditionedInput[2] {};
};

} // namespace vellumor
