#pragma once

// The wider vector paths of the LSTM step as a test parameter. Each must give
// the four-wide path's bits; a path this CPU cannot run is skipped, never passed.

#include "model/LstmNetwork.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace vellumor::testing
{

inline std::string widthName (VectorWidth width)
{
    switch (width)
    {
        case VectorWidth::four: return "FourWide";
        case VectorWidth::eight: return "EightWide";
        case VectorWidth::sixteen: return "SixteenWide";
    }
    return "Unknown";
}

class WidePathTest : public ::testing::TestWithParam<VectorWidth>
{
protected:
    void SetUp() override
    {
        if (GetParam() > widestVectorWidth())
            GTEST_SKIP() << "this CPU or its operating system cannot run the " << widthName (GetParam()) << " path";
    }
};

inline const auto widePaths = ::testing::Values (VectorWidth::eight, VectorWidth::sixteen);

inline std::string pathName (const ::testing::TestParamInfo<VectorWidth>& info) { return widthName (info.param); }

inline std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// For plain arrays of floats, which have no padding.
template <class T>
bool sameBytes (const T& a, const T& b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

} // namespace vellumor::testing

namespace vellumor
{
// Failure messages name the width instead of dumping its bytes.
inline void PrintTo (VectorWidth width, std::ostream* os) { *os << testing::widthName (width); }
} // namespace vellumor
