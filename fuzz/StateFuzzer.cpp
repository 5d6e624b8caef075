// Arbitrary bytes as the host's saved state: they are taken or ignored,
// never read out of bounds, and never leave the audio path broken.

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return -1;

    auto& fixture = vellumor::fuzzing::PreparedProcessor::get();
    fixture.restoreDefaults();
    fixture.processor().setStateInformation (data, static_cast<int> (size));
    fixture.checkProcessing();
    return 0;
}
