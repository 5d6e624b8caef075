#pragma once

#include "CompressorNetwork.h"

#include <string>

namespace vellumor::sound
{

// The model text of a one-input network: one line, ", " and ": " between
// items, every number the float's shortest exact decimal form.
std::string writeModelText (const ModelWeights& weights);

// The shortest decimal that reads back as exactly this float, as a double
// would print it ("0.0", "-8.125411113724113e-05").
std::string formatNumber (float value);

} // namespace vellumor::sound
