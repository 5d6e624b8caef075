#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace vellumor
{

// The framework's File and the standard library's path, both ways, keeping
// every name's UTF-8 bytes.
inline std::filesystem::path pathOf (const juce::File& file)
{
    return std::filesystem::u8path (file.getFullPathName().toStdString());
}

inline juce::String pathNameOf (const std::filesystem::path& path)
{
    return juce::String::fromUTF8 (path.u8string().c_str());
}

} // namespace vellumor
