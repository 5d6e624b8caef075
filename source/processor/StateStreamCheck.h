#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace vellumor
{

// State data from a host or a preset file, read as a value tree only when the
// tree lies well-formed within their bytes; corrupt data give the invalid tree.
juce::ValueTree readTreeWithinData (const void* data, std::size_t size);

// A stored number that is not finite is dropped wherever it stands, and a
// parameter's value also where a float cannot hold it. As a parameter's value
// it would pass unclamped into every gain or pin the parameter to an end of
// its range (the parameter takes its default instead); anywhere else the
// framework would turn it into text through a conversion to int that it does
// not define.
void dropNonFiniteNumbers (juce::ValueTree& tree);

} // namespace vellumor
