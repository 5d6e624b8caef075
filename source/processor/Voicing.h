#pragma once

namespace vellumor
{

// The make-up offset and high-shelf voicing of one Ratio/Decay Time setting.
struct Voicing
{
    float makeupOffsetDb;
    float highShelfQ;
    float highShelfGain;
};

// Looks the setting up by exact comparison with the whole numbers 0 to 5;
// any other value gets the neutral voicing.
Voicing voicingFor (float ratio, float decay, bool ultra) noexcept;

} // namespace vellumor
