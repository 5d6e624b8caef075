/*
 * Runs a loaded model block by block: each sample is packed into an InputVector, stepped through
 * one network at the CPU's widest vector width, and added back to the network's output, so the
 * network learns only the difference from its input.
 */
#include "LstmModel.h"

namespace vellumor
{

void LstmModel::resetState() noexcept
{
    if (inputSize == 1)
        network1.lstm.clearState();
    else
        network2.lstm.clearState();
}

void LstmModel::process (const float* in, float* out, int n) noexcept
{
    const auto width = widestVectorWidth();
    for (int i = 0; i < n; ++i)
    {
        InputVector x;
        // The one-input network takes the sample in all four lanes.
        x.lanes[0] = x.lanes[1] = x.lanes[2] = x.lanes[3] = in[i];
        const float y = network1.step (x, width);
        out[i] = y + in[i];
    }
}

void LstmModel::process (const float* in, float conditioning, float* out, int n) noexcept
{
    // != also holds when either side is not-a-number.
    conditioningRamping = conditioning != lastConditioning && n > 0;
    if (conditioningRamping)
        conditioningStep = (conditioning - lastConditioning) / static_cast<float> (n);

    const auto width = widestVectorWidth();
    for (int i = 0; i < n; ++i)
    {
        // Ramp example: going from 0 to 1 over n = 4 gives a step of 0.25, so the samples get
        // 0.25, 0.5, 0.75 and exactly 1 on the last one.
        const float c = conditioningRamping ? static_cast<float> (i + 1) * conditioningStep + lastConditioning
                                            : conditioning;
        conditionedInput[0] = in[i];
        conditionedInput[1] = c;
        InputVector x;
        x.lanes[0] = conditionedInput[0];
        x.lanes[1] = conditionedInput[1];
        const float y = network2.step (x, width);
        out[i] = y + in[i];
    }

    lastConditioning = conditioning;
}

} // namespace vellumor
