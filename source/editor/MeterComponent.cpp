/*
 * Shows one channel's output level as a 38-frame meter film strip filling the whole component.
 */
#include "MeterComponent.h"

#include "EmbeddedArtwork.h"

namespace vellumor
{

MeterComponent::MeterComponent (const std::atomic<float>* levelPair)
    : levelStrip (levelPair + 1, 1.0f)
{
    levelStrip.setFilmStrip (loadPicture (pictures::meterStrip), meterFrames);
    addAndMakeVisible (levelStrip);
}

void MeterComponent::resized()
{
    levelStrip.setBounds (getLocalBounds());
}

} // namespace vellumor
