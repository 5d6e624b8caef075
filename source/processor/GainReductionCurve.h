#pragma once

namespace vellumor
{

// The display value of the gain-reduction meter, 0 to 1, before smoothing:
// it rises with the output level against the input level to the power 3.2.
float gainReductionTarget (float rmsIn, float rmsOut, float exponent) noexcept;

} // namespace vellumor
