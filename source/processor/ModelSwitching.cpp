/*
 * Runs the model switch. checkModelChange arms a countdown at 12 when Ultra, Decay Time or Ratio
 * changes. stepSwitchSequence lowers it one step per block of at least 32 samples. At each step
 * applySwitchAction fades out over 12 to 9, swaps in the pending models and voicing at 8, and
 * holds silence through 5. It then fades in over 4 to 1.
 */
#include "GuipluginAudioProcessor.h"

namespace vellumor
{

void GuipluginAudioProcessor::checkModelChange (const BlockSettings& settings) noexcept
{
    if (settings.ultra != lastUltra)
    {
        modelChangePending = true;
        lastUltra = settings.ultra;
    }
    if (settings.decay != static_cast<float> (lastDecay))
    {
        modelChangePending = true;
        lastDecay = static_cast<int> (settings.decay);
    }
    if (settings.ratio != static_cast<float> (lastRatio))
    {
        modelChangePending = true;
        lastRatio = static_cast<int> (settings.ratio);
    }
    if (! modelChangePending)
        return;

    modelChangePending = false;
    const auto slot = modelSlotFor (settings.ratio, settings.decay);
    // A setting with no slot clears the request and keeps the running models.
    if (slot < 0)
        return;

    pendingModels = { &modelsLeft[slot], &modelsRight[slot] };
    pendingVoicing = voicingFor (settings.ratio, settings.decay, settings.ultra);
    // From here on runModelsOn may run the models.
    modelSwitchCountdown.store (12);
    modelReady = true;
}

void GuipluginAudioProcessor::stepSwitchSequence (juce::AudioBuffer<float>& buffer) noexcept
{
    int count = modelSwitchCountdown.load();
    if (count <= 0)
        return;
    if (count != switchStepCount)
    {
        switchStepCount = count;
        switchStepSamples = 0;
    }
    const bool stepStarts = switchStepSamples == 0;
    switchStepSamples += buffer.getNumSamples();
    // This is the share of the 32-sample minimum reached so far. A 16-sample block gives 0.5, and
    // the step ends at 1.
    const float stepDone = std::min (1.0f, static_cast<float> (switchStepSamples) / minimumSwitchStepSamples);
    if (count <= 12)
        applySwitchAction (count, stepStarts, stepDone, buffer);
    // A 12 stored by the editor since the read above survives: the restart begins next block.
    if (stepDone >= 1.0f)
        modelSwitchCountdown.compare_exchange_strong (count, count - 1);
}

void GuipluginAudioProcessor::applySwitchAction (int count, bool stepStarts, float stepDone,
                                                 juce::AudioBuffer<float>& buffer) noexcept
{
    const auto ramp = [&buffer] (float from, float to) { buffer.applyGainRamp (0, buffer.getNumSamples(), from, to); };

    if (count >= 9)
    {
        // 12 to 9: fade the running pair out in quarters. A restart while the
        // output is already lower fades on from where it stands: jumping back
        // to full level would click.
        const float start = static_cast<float> (count - 8) * 0.25f;
        // At count 11 the fade starts from 0.75. With a 16-sample block, the target is 0.75 -
        // 0.125 = 0.625, and the next block goes on from switchLevel.
        const float from = stepStarts ? std::min (start, switchLevel) : switchLevel;
        const float to = std::min (from, start - 0.25f * stepDone);
        ramp (from, to);
        switchLevel = to;
    }
    else if (count >= 5)
    {
        if (count == 8 && stepStarts)
        {
            // Runs once, on the first block of step 8. By then step 9 has brought the output to 0,
            // so the swap is silent.
            currentModels = pendingModels;
            runningUltra = lastUltra;
            runningVoicing = pendingVoicing;
            // Drops state the old pair left in the 20 Hz filter.
            highPassFilter.reset();
            // A model with more than one input gets drive as its second input.
            modelConditioned = currentModels[0] != nullptr && currentModels[0]->getInputSize() > 1;
        }
        buffer.clear();
        switchLevel = 0.0f;
    }
    else
    {
        // 4 to 1: fade the new pair in.
        const float start = static_cast<float> (4 - count) * 0.25f;
        // At count 4 a 32-sample block ramps from 0 to 0.25.
        const float from = stepStarts ? start : switchLevel;
        const float to = start + 0.25f * stepDone;
        ramp (from, to);
        switchLevel = to;
    }
}

} // namespace vellumor
