/*
 * Collects the embedded model texts once, ordered by their original file names, and returns that
 * same vector on every later call.
 */
#include "ModelTexts.h"

#include "ModelTextData.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vellumor
{

const std::vector<ModelText>& modelTexts()
{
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
        // String comparison puts model-01 before model-02. Only the texts are kept after sorting.
        std::sort (named.begin(), named.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : named)
            result.push_back (entry.second);
        return result;
    }();
    return texts;
}

} // namespace vellumor
