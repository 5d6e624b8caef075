#pragma once

// Counts heap allocations at the C library's level, where the framework's
// audio buffers allocate as well as operator new: the real-time tests hold
// the audio thread to none.

#include <functional>

namespace vellumor::testing
{

// The allocations the calling thread makes while work runs; other threads'
// allocations meanwhile are not the audio thread's and are not counted.
int allocationsDuring (const std::function<void()>& work);

} // namespace vellumor::testing
