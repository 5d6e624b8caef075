// Built with -mavx; reached only through widestVectorWidth() on CPUs with AVX.
#include "LstmKernels.h"
#include "SimdOps.h"

#if ! defined(__AVX__)
#error "This file must be compiled with AVX enabled"
#endif

namespace vellumor
{

template <int N>
void forwardEightWide (LstmLayer<N>& layer, const InputVector& input) noexcept
{
    kernels::forward<simd::Avx8> (layer, input);
}

template void forwardEightWide<1> (LstmLayer<1>&, const InputVector&) noexcept;
template void forwardEightWide<2> (LstmLayer<2>&, const InputVector&) noexcept;
template void forwardEightWide<3> (LstmLayer<3>&, const InputVector&) noexcept;

} // namespace vellumor
