#pragma once

#include <immintrin.h>

namespace vellumor::simd
{
// Internal linkage on purpose: a translation unit built for AVX and one
// built for plain SSE must never share (and so exchange) these functions.
namespace
{

struct Sse4
{
    using Vec = __m128;
    static constexpr int width = 4;

    static Vec load (const float* p) noexcept { return _mm_load_ps (p); }
    static void store (float* p, Vec v) noexcept { _mm_store_ps (p, v); }
    static Vec broadcast (float x) noexcept { return _mm_set1_ps (x); }
    static Vec zero() noexcept { return _mm_setzero_ps(); }
    static Vec add (Vec a, Vec b) noexcept { return _mm_add_ps (a, b); }
    static Vec sub (Vec a, Vec b) noexcept { return _mm_sub_ps (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm_mul_ps (a, b); }
    // min/max return their second operand for not-a-number, so this order lets NaN through.
    static Vec clamp (Vec a, float limit) noexcept
    {
        return _mm_max_ps (_mm_set1_ps (-limit), _mm_min_ps (_mm_set1_ps (limit), a));
    }
    static Vec reciprocalSqrt (Vec a) noexcept { return _mm_rsqrt_ps (a); }
};

#if defined(__AVX__)
struct Avx8
{
    using Vec = __m256;
    static constexpr int width = 8;

    static Vec load (const float* p) noexcept { return _mm256_load_ps (p); }
    static void store (float* p, Vec v) noexcept { _mm256_store_ps (p, v); }
    static Vec broadcast (float x) noexcept { return _mm256_set1_ps (x); }
    static Vec zero() noexcept { return _mm256_setzero_ps(); }
    static Vec add (Vec a, Vec b) noexcept { return _mm256_add_ps (a, b); }
    static Vec sub (Vec a, Vec b) noexcept { return _mm256_sub_ps (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm256_mul_ps (a, b); }
    static Vec clamp (Vec a, float limit) noexcept
    {
        return _mm256_max_ps (_mm256_set1_ps (-limit), _mm256_min_ps (_mm256_set1_ps (limit), a));
    }
    static Vec reciprocalSqrt (Vec a) noexcept { return _mm256_rsqrt_ps (a); }
};
#endif

} // namespace
} // namespace vellumor::simd
