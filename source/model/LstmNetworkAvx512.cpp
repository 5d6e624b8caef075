// Built with -mavx512f; reached only through widestVectorWidth() where AVX-512F runs.

// GCC 12.2's AVX-512 intrinsics read a deliberately undefined vector, which
// its own -Wuninitialized and -Wmaybe-uninitialized report once they are
// inlined (GCC bug 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "LstmKernels.h"
#include "SimdOps.h"

#if ! defined(__AVX512F__)
#error "This file must be compiled with AVX-512F enabled"
#endif

namespace vellumor
{

template <int N>
void forwardSixteenWide (LstmLayer<N>& layer, const InputVector& input) noexcept
{
    kernels::forward<simd::Avx512> (layer, input);
}

template void forwardSixteenWide<1> (LstmLayer<1>&, const InputVector&) noexcept;
template void forwardSixteenWide<2> (LstmLayer<2>&, const InputVector&) noexcept;
template void forwardSixteenWide<3> (LstmLayer<3>&, const InputVector&) noexcept;

} // namespace vellumor
