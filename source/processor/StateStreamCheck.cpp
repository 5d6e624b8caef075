#include "StateStreamCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vellumor
{

namespace
{
// Walks the framework's binary value-tree stream without building anything.
// The framework's reader trusts the counts in the data: a few corrupt bytes
// can make it reserve gigabytes for children, loop billions of times over
// properties or array entries, or recurse until the stack runs out. Data pass
// only when every count fits in the bytes that remain and the nesting stays
// shallow; our own state is two levels deep. A node must not name a property
// twice: the reader would set it again and compare the two values, and two
// empty binary values meet in a memcmp of null pointers.
class TreeStreamCheck
{
public:
    TreeStreamCheck (const void* data, std::size_t size)
        : next (static_cast<const juce::uint8*> (data)), remaining (size)
    {
        names.reserve (typicalPropertiesPerNode);
    }

    bool isWellFormed() { return tree (0); }

private:
    static constexpr int maximumDepth = 64;
    static constexpr std::size_t typicalPropertiesPerNode = 4;

    bool skip (std::size_t count) noexcept
    {
        if (count > remaining)
            return false;
        next += count;
        remaining -= count;
        return true;
    }

    bool byte (juce::uint8& value) noexcept
    {
        if (remaining == 0)
            return false;
        value = *next;
        return skip (1);
    }

    // As written by OutputStream::writeCompressedInt.
    bool compressedInt (int& value) noexcept
    {
        juce::uint8 sizeByte = 0;
        if (! byte (sizeByte))
            return false;
        const int numBytes = sizeByte & 0x7f;
        if (numBytes > 4 || static_cast<std::size_t> (numBytes) > remaining)
            return false;
        juce::uint32 magnitude = 0;
        for (int i = 0; i < numBytes; ++i)
            magnitude |= static_cast<juce::uint32> (next[i]) << (8 * i);
        skip (static_cast<std::size_t> (numBytes));
        // The framework negates the magnitude as an int: keep it in range.
        if (magnitude > static_cast<juce::uint32> (std::numeric_limits<int>::max()))
            return false;
        value = (sizeByte & 0x80) != 0 ? -static_cast<int> (magnitude) : static_cast<int> (magnitude);
        return true;
    }

    // A count of items that each take at least minimumBytes.
    bool count (int& value, std::size_t minimumBytes) noexcept
    {
        return compressedInt (value) && value >= 0 && static_cast<std::size_t> (value) <= remaining / minimumBytes;
    }

    const char* text() const noexcept { return reinterpret_cast<const char*> (next); }

    // The reader decodes names as UTF-8 and skips the value of a name that
    // decodes to nothing, which would put it out of step with this walk.
    bool nonEmptyString() noexcept
    {
        const auto* end = static_cast<const juce::uint8*> (std::memchr (next, 0, remaining));
        return end != nullptr && *juce::CharPointer_UTF8 (text()) != 0
               && skip (static_cast<std::size_t> (end - next) + 1);
    }

    // Compared as the reader's identifiers are: by the decoded characters up
    // to the first that decodes to zero, so different bytes can name the same
    // property.
    static int compareNames (const char* a, const char* b) noexcept
    {
        return juce::CharPointer_UTF8 (a).compare (juce::CharPointer_UTF8 (b));
    }

    // Sorted, so that a hostile node of many properties costs n log n.
    bool namesRepeat()
    {
        std::sort (names.begin(), names.end(), [] (auto* a, auto* b) { return compareNames (a, b) < 0; });
        return std::adjacent_find (names.begin(), names.end(), [] (auto* a, auto* b) { return compareNames (a, b) == 0; })
               != names.end();
    }

    bool value (int depth) noexcept
    {
        int numBytes = 0;
        if (! compressedInt (numBytes))
            return false;
        if (numBytes <= 0)
            return true;

        juce::uint8 marker = 0;
        if (! byte (marker))
            return false;
        switch (marker)
        {
            case 1: return skip (4);              // int
            case 2: case 3: return true;          // true, false
            case 4: return skip (8);              // double
            case 6: return skip (8);              // int64
            case 7:                               // array
            {
                int numElements = 0;
                if (depth >= maximumDepth || ! count (numElements, 1))
                    return false;
                for (int i = 0; i < numElements; ++i)
                    if (! value (depth + 1))
                        return false;
                return true;
            }
            default: return skip (static_cast<std::size_t> (numBytes) - 1); // string, binary, unknown
        }
    }

    bool tree (int depth)
    {
        int numProperties = 0;
        if (depth > maximumDepth || ! nonEmptyString() || ! count (numProperties, 3))
            return false;
        // One list for every node: a node's names are checked before its children are walked.
        names.clear();
        for (int i = 0; i < numProperties; ++i)
        {
            names.push_back (text());
            if (! nonEmptyString() || ! value (depth))
                return false;
        }
        if (namesRepeat())
            return false;

        int numChildren = 0;
        if (! count (numChildren, 4))
            return false;
        for (int i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;
        return true;
    }

    const juce::uint8* next;
    std::size_t remaining;
    std::vector<const char*> names;
};
} // namespace

namespace
{
// Parameters hold floats: a value beyond the float range would arrive as an
// infinity, pinned to the end of its range.
bool isParameterValue (double number) noexcept
{
    return std::abs (number) <= static_cast<double> (std::numeric_limits<float>::max());
}
} // namespace

void dropNonFiniteNumbers (juce::ValueTree& tree)
{
    static const juce::Identifier valueId ("value");
    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        const auto name = tree.getPropertyName (i);
        const auto& property = tree.getProperty (name);
        // A parameter's value counts as a number whatever its type, text included.
        const bool drop = name == valueId ? ! isParameterValue (static_cast<double> (property))
                                          : property.isDouble() && ! std::isfinite (static_cast<double> (property));
        if (drop)
            tree.removeProperty (name, nullptr);
    }
    for (auto child : tree)
        dropNonFiniteNumbers (child);
}

// The framework's reader pads a truncated or foreign stream with zeros and
// still returns a valid tree, which would silently reset every parameter.
// Writing the tree back tells: a tree read within the data never takes more
// bytes than the data hold.
juce::ValueTree readTreeWithinData (const void* data, std::size_t size)
{
    if (! TreeStreamCheck (data, size).isWellFormed())
        return {};

    auto tree = juce::ValueTree::readFromData (data, size);
    if (! tree.isValid())
        return {};

    juce::MemoryOutputStream rewritten;
    tree.writeToStream (rewritten);
    return rewritten.getDataSize() <= size ? tree : juce::ValueTree();
}

} // namespace vellumor
