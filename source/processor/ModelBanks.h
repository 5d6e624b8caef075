#pragma once

#include <vector>

namespace vellumor
{

struct ModelText
{
    const char* data;
    int size;
};

constexpr int modelTextCount = 36;

// The embedded model texts in table order: text n (1 to 36) is entry n - 1
// and holds the model of Ratio (n - 1) div 6 and Decay Time (n - 1) mod 6.
// Text n fills slot 24 + n of both of the processor's banks.
const std::vector<ModelText>& modelTexts();

} // namespace vellumor
