/*
 * Fills the processor's two model banks from the embedded model texts, and maps a Ratio and Decay
 * Time setting to the slot holding its model. modelTexts gives the texts in file-name order,
 * loadModelBanks parses each into the left bank and copies it to the right, and modelSlotFor and
 * getModel look slots up.
 */
#include "ModelBanks.h"

#include "GuipluginAudioProcessor.h"
#include "ModelTextData.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vellumor
{

const std::vector<ModelText>& modelTexts()
{
    // Built on the first call only; later calls return the same vector.
    static const std::vector<ModelText> texts = [] {
        std::vector<ModelText> result;
        // The file names (model-01-..., model-02-...) give the table order.
        std::vector<std::pair<std::string, ModelText>> named;
        for (int i = 0; i < ModelTextData::namedResourceListSize; ++i)
        {
            int size = 0;
            const char* data = ModelTextData::getNamedResource (ModelTextData::namedResourceList[i], size);
            named.push_back ({ ModelTextData::getNamedResourceOriginalFilename (ModelTextData::namedResourceList[i]),
                               { data, size } });
        }
        std::sort (named.begin(), named.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : named)
            result.push_back (entry.second);
        return result;
    }();
    return texts;
}

void GuipluginAudioProcessor::loadModelBanks()
{
    const auto& texts = modelTexts();
    std::vector<juce::MemoryBlock> blocks;
    for (const auto& text : texts)
        blocks.emplace_back (text.data, static_cast<std::size_t> (text.size));

    for (std::size_t n = 1; n <= blocks.size(); ++n)
    {
        // Text n lands in slot 24 + n, so 36 texts fill slots 25 to 60.
        const auto slot = 24 + n;
        modelsLeft[slot].loadJson (blocks[n - 1]);
        // A loaded model is plain data: one parse fills both banks.
        modelsRight[slot] = modelsLeft[slot];
    }
}

int GuipluginAudioProcessor::modelSlotFor (float ratio, float decay) noexcept
{
    constexpr int slotBase[6] = { 25, 31, 37, 43, 49, 55 };
    // The negated test also rejects NaN, which fails both comparisons.
    if (! (decay >= 0.0f && decay <= 5.0f))
        return -1;
    for (int r = 0; r < 6; ++r)
        if (ratio == static_cast<float> (r))
            return static_cast<int> (static_cast<float> (slotBase[r]) + decay);
    return -1;
}

const LstmModel& GuipluginAudioProcessor::getModel (int channel, int slot) const noexcept
{
    // Channel 0 reads the left bank and any other channel the right. The slot is not
    // range-checked, so it must be 0 to 99.
    return channel == 0 ? modelsLeft[slot] : modelsRight[slot];
}

} // namespace vellumor
