#pragma once

#include "PictureTable.h"

#include <juce_graphics/juce_graphics.h>

namespace vellumor
{

// Decodes one of the embedded pictures through the framework's image cache,
// so every user of a picture shares one decoded image. A picture that is
// missing or cannot be decoded gives a null image.
juce::Image loadPicture (const pictures::PictureSpec& picture);

// A font on a new typeface made from the embedded display face, at the
// framework's default height for such a font (14 units). Falls back to the
// default sans-serif face if the embedded data were ever missing.
juce::Font createPresetFont();

} // namespace vellumor
