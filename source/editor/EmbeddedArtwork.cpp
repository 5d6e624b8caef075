#include "EmbeddedArtwork.h"

#include "VellumorArtwork.h"

#include <cstring>

namespace vellumor
{
namespace
{
struct EmbeddedData
{
    const char* data = nullptr;
    int size = 0;
};

// The resource table's names are mangled from the file names; look a file up
// by its original name so the picture table can stay in plain file names.
EmbeddedData findEmbeddedFile (const char* fileName)
{
    for (int i = 0; i < VellumorArtwork::namedResourceListSize; ++i)
    {
        if (std::strcmp (VellumorArtwork::originalFilenames[i], fileName) == 0)
        {
            EmbeddedData found;
            found.data = VellumorArtwork::getNamedResource (VellumorArtwork::namedResourceList[i], found.size);
            return found;
        }
    }
    return {};
}
} // namespace

juce::Image loadPicture (const pictures::PictureSpec& picture)
{
    const auto file = findEmbeddedFile (picture.fileName);
    if (file.data == nullptr)
        return {};
    return juce::ImageCache::getFromMemory (file.data, file.size);
}

juce::Font createPresetFont()
{
    const auto file = findEmbeddedFile (pictures::presetFontFileName);
    if (file.data != nullptr)
        if (auto typeface = juce::Typeface::createSystemTypefaceFor (file.data, static_cast<size_t> (file.size)))
            return juce::Font (typeface);
    return {};
}

} // namespace vellumor
