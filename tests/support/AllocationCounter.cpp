#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

namespace
{
thread_local bool countingOnThisThread = false;
std::atomic<int> heapAllocations { 0 };

void noteAllocation() noexcept
{
    if (countingOnThisThread)
        heapAllocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define VELLUMOR_SANITIZER_HEAP 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define VELLUMOR_SANITIZER_HEAP 1
 #endif
#endif

#if VELLUMOR_SANITIZER_HEAP
 #include <sanitizer/allocator_interface.h>

namespace
{
// A sanitizer defines malloc itself, so it cannot be replaced here; it
// reports every allocation (malloc, calloc, realloc and operator new) to a
// hook instead, and takes the hook only as a pair with the release one.
void onSanitizerAllocation (const volatile void*, std::size_t) { noteAllocation(); }
void onSanitizerRelease (const volatile void*) {}
[[maybe_unused]] const int allocationHookInstalled = __sanitizer_install_malloc_and_free_hooks (onSanitizerAllocation, onSanitizerRelease);
} // namespace
#else
// Replaces the C library's entry points for the whole program (operator new
// reaches them too); the C library still does the work.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);

void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}
}
#endif

namespace vellumor::testing
{

int allocationsDuring (const std::function<void()>& work)
{
    heapAllocations = 0;
    countingOnThisThread = true;
    work();
    countingOnThisThread = false;
    return heapAllocations.load();
}

} // namespace vellumor::testing
