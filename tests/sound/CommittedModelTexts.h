#pragma once

// The committed model texts, read from the source tree.

#include "sound/SoundDesign.h"

#include <fstream>
#include <sstream>
#include <string>

namespace vellumor::testing
{

inline std::string modelTextPath (int textNumber)
{
    return std::string (VELLUMOR_MODEL_TEXT_DIR) + "/" + sound::Setting::fromTextNumber (textNumber).fileName();
}

// Empty when the file is missing.
inline std::string readModelText (int textNumber)
{
    std::ifstream file (modelTextPath (textNumber), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace vellumor::testing
