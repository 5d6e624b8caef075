#pragma once

#include "SoundDesign.h"

#include <vector>

namespace vellumor::sound
{

// The design every model implements, written plainly in double precision:
// a rectifying peak catcher, an envelope with switched one-pole attack and
// release (AUTO: released towards a slow envelope), the static curve, and the
// gain applied to the input.
class ReferenceCompressor
{
public:
    // detectorScale is the steady envelope of a 1 kHz sine divided by its
    // peak: dividing by it makes the static curve read sine peaks.
    ReferenceCompressor (const Ballistics& ballistics, double detectorScale);

    void reset();
    double processSample (double x);
    std::vector<float> process (const std::vector<float>& input); // from a reset state

    double getEnvelope() const { return envelope; }

private:
    double peakDecay, attack, release, slowAttack, slowRelease;
    bool autoRelease;
    double detectorScale;
    double peak = 0.0, envelope = 0.0, slowEnvelope = 0.0;
};

} // namespace vellumor::sound
