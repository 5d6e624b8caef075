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

#if defined(__AVX512F__)
// 40 units fill two vectors and a half: the half goes eight wide.
struct Avx512
{
    using Vec = __m512;
    using Half = Avx8;
    static constexpr int width = 16;

    // A row of 40 floats is 160 bytes long, so every other row starts off a
    // 64-byte boundary: loads and stores must not demand that alignment.
    static Vec load (const float* p) noexcept { return _mm512_loadu_ps (p); }
    static void store (float* p, Vec v) noexcept { _mm512_storeu_ps (p, v); }
    static Vec broadcast (float x) noexcept { return _mm512_set1_ps (x); }
    static Vec zero() noexcept { return _mm512_setzero_ps(); }
    static Vec add (Vec a, Vec b) noexcept { return _mm512_add_ps (a, b); }
    static Vec sub (Vec a, Vec b) noexcept { return _mm512_sub_ps (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm512_mul_ps (a, b); }
    static Vec clamp (Vec a, float limit) noexcept
    {
        return _mm512_max_ps (_mm512_set1_ps (-limit), _mm512_min_ps (_mm512_set1_ps (limit), a));
    }
    // The 512-bit estimate (rsqrt14) returns other bits than the four- and
    // eight-wide one: take the eight-wide estimate of each half.
    static Vec reciprocalSqrt (Vec a) noexcept
    {
        return join (_mm256_rsqrt_ps (lowHalf (a)), _mm256_rsqrt_ps (highHalf (a)));
    }

private:
    static __m256 lowHalf (Vec v) noexcept { return _mm512_castps512_ps256 (v); }
    static __m256 highHalf (Vec v) noexcept
    {
        return _mm256_castpd_ps (_mm512_extractf64x4_pd (_mm512_castps_pd (v), 1));
    }
    static Vec join (__m256 low, __m256 high) noexcept
    {
        return _mm512_castpd_ps (
            _mm512_insertf64x4 (_mm512_castps_pd (_mm512_castps256_ps512 (low)), _mm256_castps_pd (high), 1));
    }
};
#endif

} // namespace
} // namespace vellumor::simd
