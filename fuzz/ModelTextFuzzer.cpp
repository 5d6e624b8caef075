// Arbitrary text as a model text: loadJson either loads it or throws one of
// its documented exceptions (the JSON library's, or std::invalid_argument for
// lists shorter than their shapes or numbers no float holds), never reads out
// of bounds, and the model it leaves behind runs.

#include "model/LstmModel.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // About 88 KB: on the heap, as in the processor.
    auto model = std::make_unique<vellumor::LstmModel>();
    try
    {
        model->loadJson (juce::MemoryBlock (data, size));
    }
    catch (const nlohmann::json::exception&)
    {
    }
    catch (const std::invalid_argument&)
    {
    }

    float samples[64];
    for (int i = 0; i < 64; ++i)
        samples[i] = (i % 8 < 4) ? 0.9f : -0.9f;
    model->resetState();
    model->process (samples, samples, 64);
    model->process (samples, 0.5f, samples, 64);
    return 0;
}
