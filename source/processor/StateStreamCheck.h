#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace vellumor
{

// State data from a host or a preset file, read as a value tree only when the
// tree lies well-formed within their bytes; corrupt data give the invalid tree.
juce::ValueTree readTreeWithinData (const void* data, std::size_t size);

// A stored value that is not a number would pass unclamped through the
// parameter into every gain; such a parameter takes its default instead.
void dropNonFiniteParameterValues (juce::ValueTree& tree);

} // namespace vellumor
