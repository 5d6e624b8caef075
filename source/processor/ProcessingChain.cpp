#include "GuipluginAudioProcessor.h"

#include "GainReductionCurve.h"

#include <cmath>

namespace vellumor
{

namespace
{
// Zeroes what is not a finite number; tells whether there was any.
bool zeroNonFinite (float* samples, int count) noexcept
{
    bool found = false;
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (samples[i]))
        {
            samples[i] = 0.0f;
            found = true;
        }
    return found;
}

// Beyond +60 dBFS a sample can only come from a fault upstream, such as a
// filter blowing up. Held to this, every square, sum and filter state of the
// chain stays far from overflow, so one wild block cannot leave a window, the
// make-up estimate or a filter at infinity or NaN for good.
constexpr float inputLimit = 1000.0f;

// Zeroes what is not a finite number and holds the rest within the limit.
void sanitiseInput (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        zeroNonFinite (samples, buffer.getNumSamples());
        juce::FloatVectorOperations::clip (samples, samples, -inputLimit, inputLimit, buffer.getNumSamples());
    }
}

bool isOn (float switchValue) noexcept { return switchValue != 0.0f; }

// The lowest and highest rates hosts offer (telephone audio, 16 x 48 kHz),
// and the range the processing is checked over. Every stage could be built
// stable down to a few hundred hertz, but no host plays audio there; far
// above the range the buffers sized by the rate would not fit in memory.
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 768000.0;

bool canProcessAt (double sampleRate) noexcept
{
    return sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate;
}

// Low-pass cutoffs at or above half the sample rate make the filters blow
// up (rates below 40 kHz); this limit leaves 44.1 kHz and above untouched.
float belowNyquist (float frequency, double sampleRate) noexcept
{
    return std::min (frequency, 0.49f * static_cast<float> (sampleRate));
}
} // namespace

// The oversampled model path exists only at 44.1 and 48 kHz; elsewhere the
// models run at the native rate and add no delay.
double GuipluginAudioProcessor::runningPathLatency (double sampleRate, bool ultra) const noexcept
{
    if (sampleRate != 44100.0 && sampleRate != 48000.0)
        return 0.0;
    return static_cast<double> ((ultra ? oversampler4x : oversampler2x)->getLatencyInSamples());
}

void GuipluginAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A broken host's rate leaves the processor unprepared: its blocks pass
    // untouched, without delay, rather than through filters and windows that
    // cannot be built for it.
    if (! canProcessAt (sampleRate))
    {
        releaseResources();
        latencyReport.reportNow (0);
        return;
    }
    preparedSampleRate = sampleRate;

    // A host may announce blocks of no samples; every buffer still holds one.
    const int samplesPerBlock = std::max (1, maximumExpectedSamplesPerBlock);

    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    *highPassFilter.state = *Coefficients::makeHighPass (sampleRate, 20.0f);
    *estimateHighPass.state = *highPassFilter.state;
    *lowPassFilter.state = *Coefficients::makeLowPass (sampleRate, belowNyquist (20000.0f, sampleRate));

    const auto numChannels = getTotalNumOutputChannels();
    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (samplesPerBlock),
                                        static_cast<juce::uint32> (numChannels) };

    dryDelay.prepare (spec);
    dryDelay.reset();
    dryDelay.setMaximumDelayInSamples (static_cast<int> (0.1 * sampleRate));

    for (auto* filter : { &highPassFilter, &lowPassFilter, &lowBandFilter, &highShelfFilter, &estimateHighPass })
        filter->prepare (spec);
    // Each block recomputes these two sets in place; reserve their storage now.
    for (auto* filter : { &lowBandFilter, &highShelfFilter })
        filter->state->coefficients.ensureStorageAllocated (8);

    preLowPass.prepare (sampleRate, numChannels);
    preHighPass.prepare (sampleRate, numChannels);

    const auto slot = modelSlotFor (static_cast<float> (static_cast<int> (parameterValues[ratioIndex]->load())),
                                    static_cast<float> (static_cast<int> (parameterValues[decayIndex]->load())));
    if (slot >= 0)
    {
        currentModels = pendingModels = { &modelsLeft[slot], &modelsRight[slot] };
        modelConditioned = modelsLeft[slot].getInputSize() > 1;
        modelReady = true;
    }

    using Oversampling = juce::dsp::Oversampling<float>;
    const auto channels = static_cast<size_t> (numChannels);
    oversampler4x = std::make_unique<Oversampling> (channels, 2, Oversampling::filterHalfBandFIREquiripple, false, true);
    oversampler4x->initProcessing (static_cast<size_t> (samplesPerBlock));
    oversampler2x = std::make_unique<Oversampling> (channels, 1, Oversampling::filterHalfBandPolyphaseIIR, false, true);
    oversampler2x->initProcessing (static_cast<size_t> (samplesPerBlock));

    // 300 ms: the level bars follow the loudness, not single waves.
    for (auto& meter : blockMeters)
        meter.prepare (static_cast<float> (sampleRate), static_cast<float> (samplesPerBlock), 300);

    const auto prepareRamp = [&spec] (auto& gain, double rampSeconds)
    {
        gain.prepare (spec);
        gain.setRampDurationSeconds (rampSeconds);
    };
    prepareRamp (inputTrimGain, 0.1);
    prepareRamp (driveGain, 0.1);
    prepareRamp (outputTrimGain, 0.1);
    prepareRamp (dryGain, 0.1);
    // The wet share ramps like the dry share: a step in "Dry Mix" would
    // otherwise step the processed signal's level within one sample.
    prepareRamp (wetGain, 0.1);
    prepareRamp (outputGain, 0.3);
    prepareRamp (makeupGain, 0.1);

    dryBuffer.setSize (numChannels, samplesPerBlock, false, false, false);
    inputCopy.setSize (numChannels, samplesPerBlock, false, false, false);
    preparedBlockSize = samplesPerBlock;
    preparedChannels = numChannels;

    for (auto* model : currentModels)
        if (model != nullptr)
            model->resetState();

    preLowPass.reset();
    preHighPass.reset();

    runningUltra = isOn (parameterValues[ultraIndex]->load());
    runningVoicing = pendingVoicing = voicingFor (parameterValues[ratioIndex]->load(), parameterValues[decayIndex]->load(), runningUltra);
    latencySamples = static_cast<int> (runningPathLatency (sampleRate, runningUltra));
    latencyReport.reportNow (latencySamples);
    dryDelaySamples = static_cast<float> (latencySamples);

    inputRmsWindow.prepare (sampleRate);
    outputRmsWindow.prepare (sampleRate);
    gainReductionMeter.store (1.0f);
    prepared = true;
    switchStepCount = switchStepSamples = 0;
    modelSwitchCountdown.store (3);
}

void GuipluginAudioProcessor::releaseResources()
{
    for (auto* filter : { &highPassFilter, &lowPassFilter, &highShelfFilter, &lowBandFilter, &estimateHighPass })
        filter->reset();
    preLowPass.reset();
    preHighPass.reset();
    dryDelay.reset();
    gainReductionMeter.store (1.0f);
    prepared = false;
}

void GuipluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (! prepared)
        return;

    // The oversamplers and the prepared copies hold the prepared block size and
    // channel count. A host that sends more samples gets them processed in
    // pieces of the prepared size, and channels beyond the prepared ones pass
    // untouched, rather than overrunning or reallocating those buffers here.
    const int numChannels = std::min (buffer.getNumChannels(), preparedChannels);
    const int numSamples = buffer.getNumSamples();
    int start = 0;
    do
    {
        const int length = std::min (preparedBlockSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start, length);
        processPreparedBlock (piece);
        start += length;
    } while (start < numSamples);
}

// The host's bypass plays the input at the latency the host compensates
// for: passed straight through, it would play early against other tracks.
void GuipluginAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (! prepared)
        return;

    juce::AudioBuffer<float> passed (buffer.getArrayOfWritePointers(), std::min (buffer.getNumChannels(), preparedChannels),
                                     buffer.getNumSamples());
    sanitiseInput (passed);
    delayDryPath (passed);
}

void GuipluginAudioProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    const auto load = [this] (ParameterIndex index) { return parameterValues[index]->load(); };
    BlockSettings settings {};
    settings.sampleRate = preparedSampleRate;
    settings.outputTrimDb = load (outtrimIndex);
    settings.inputTrimDb = load (intrimIndex);
    settings.dryMix = load (drymixIndex);
    settings.drive = load (driveIndex);
    settings.ratio = load (ratioIndex);
    settings.decay = load (decayIndex);
    settings.lowPass = load (lowPassIndex);
    settings.highPass = load (highPassIndex);
    settings.power = isOn (load (powerIndex));
    settings.ultra = isOn (load (ultraIndex));
    settings.autoGainOn = isOn (load (autoGainIndex));
    const float outputKnob = load (outputIndex);

    settings.inputLinear = juce::Decibels::decibelsToGain (settings.inputTrimDb);
    // Drive (weighted 3.3) and the input trim raise the display's exponent:
    // driven harder, the same levels show more gain reduction.
    gainReductionExponent = static_cast<float> ((static_cast<double> (settings.drive) * 3.3 + settings.inputLinear) * 0.2);
    settings.outputDb = settings.autoGainOn ? outputKnob : outputKnob + 0.5f;

    updateVoicingFilters (settings);

    // A single non-finite sample would otherwise stay in every filter, window
    // and model state from here on.
    sanitiseInput (buffer);

    if (! settings.power)
    {
        publishRestValues();
        delayDryPath (buffer);
        return;
    }

    checkModelChange (settings);

    dryBuffer.makeCopyOf (buffer, true);
    latencySamples = static_cast<int> (runningPathLatency (settings.sampleRate, runningUltra));
    latencyReport.publish (latencySamples);

    applyTrimAndDrive (buffer, settings);
    copyEstimateInput (buffer);
    applyPreFilters (buffer, settings);

    pushChannels (inputRmsWindow, buffer, getTotalNumInputChannels());
    const float rmsIn = inputRmsWindow.getRms();

    runModels (buffer, settings);

    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    for (auto* filter : { &highPassFilter, &lowPassFilter, &lowBandFilter, &highShelfFilter })
        filter->process (context);

    pushChannels (outputRmsWindow, buffer, getTotalNumOutputChannels());
    updateGainReduction (rmsIn, outputRmsWindow.getRms());

    // Measured before the switch sequence: the make-up must not restore the
    // level of its deliberate fades and silences.
    autoGain.update (inputCopy, buffer);
    stepSwitchSequence (buffer);

    setGainTargets (settings);
    mixWithDry (buffer);
    updateOutputLevels (buffer);
}

void GuipluginAudioProcessor::updateVoicingFilters (const BlockSettings& settings)
{
    *lowBandFilter.state = lowBandCoefficients (settings.sampleRate, runningUltra);
    *highShelfFilter.state = highShelfCoefficients (settings.sampleRate, runningVoicing);
}

void GuipluginAudioProcessor::publishRestValues() noexcept
{
    gainReductionMeter.store (1.0f);
    for (auto* pair : { meterLevelsLeft, meterLevelsRight })
    {
        pair[0].store (0.0f);
        pair[1].store (0.0f);
    }
}

void GuipluginAudioProcessor::applyTrimAndDrive (juce::AudioBuffer<float>& buffer, const BlockSettings& settings) noexcept
{
    driveGain.setGainLinear (settings.drive);
    inputTrimGain.setGainLinear (settings.inputLinear);
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    inputTrimGain.process (context);
    driveGain.process (context);
}

// The auto-gain estimate compares with what enters the filters and models,
// band-limited like the processed side.
void GuipluginAudioProcessor::copyEstimateInput (const juce::AudioBuffer<float>& buffer) noexcept
{
    inputCopy.makeCopyOf (buffer, true);
    juce::dsp::AudioBlock<float> block (inputCopy);
    estimateHighPass.process (juce::dsp::ProcessContextReplacing<float> (block));
}

void GuipluginAudioProcessor::applyPreFilters (juce::AudioBuffer<float>& buffer, const BlockSettings& settings) noexcept
{
    preHighPass.setCutoff (settings.highPass);
    preLowPass.setCutoff (belowNyquist (settings.lowPass, settings.sampleRate));

    const auto filtered = std::min (buffer.getNumChannels(), getTotalNumOutputChannels() >= 2 ? 2 : 1);
    for (int channel = 0; channel < filtered; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = preLowPass.processLowPass (preHighPass.processHighPass (samples[i], channel), channel);
    }
}

void GuipluginAudioProcessor::pushChannels (RmsWindow& window, const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    for (int channel = 0; channel < std::min (numChannels, buffer.getNumChannels()); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            window.push (samples[i]);
    }
}

void GuipluginAudioProcessor::runModels (juce::AudioBuffer<float>& buffer, const BlockSettings& settings) noexcept
{
    juce::dsp::AudioBlock<float> block (buffer);
    if (settings.sampleRate != 44100.0 && settings.sampleRate != 48000.0)
    {
        runModelsOn (block, settings);
        return;
    }

    auto& oversampler = runningUltra ? *oversampler4x : *oversampler2x;
    runModelsOn (oversampler.processSamplesUp (block), settings);
    oversampler.processSamplesDown (block);
}

void GuipluginAudioProcessor::runModelsOn (juce::dsp::AudioBlock<float> block, const BlockSettings& settings) noexcept
{
    if (! modelReady)
        return;

    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto numChannels = std::min (2, static_cast<int> (block.getNumChannels()));
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* model = currentModels[static_cast<std::size_t> (channel)];
        auto* samples = block.getChannelPointer (static_cast<size_t> (channel));
        if (modelConditioned)
            model->process (samples, settings.drive, samples, numSamples);
        else
            model->process (samples, samples, numSamples);

        // A model that went off the rails starts again from rest, within the block.
        if (zeroNonFinite (samples, numSamples))
            model->resetState();
    }
}

void GuipluginAudioProcessor::updateGainReduction (float rmsIn, float rmsOut) noexcept
{
    const float target = gainReductionTarget (rmsIn, rmsOut, gainReductionExponent);
    const float updated = meterSmoothing * gainReductionMeter.load() + (1.0f - meterSmoothing) * target;
    gainReductionMeter.store (std::min (updated, 1.0f));
}

void GuipluginAudioProcessor::setGainTargets (const BlockSettings& settings) noexcept
{
    using juce::Decibels;
    const float mix = settings.dryMix / 100.0f;
    dryGain.setGainLinear (1.0f - mix);

    if (settings.autoGainOn)
    {
        const float makeupDb = 1.2f * autoGain.getValueDb() + runningVoicing.makeupOffsetDb
                               - Decibels::gainToDecibels (std::pow (settings.drive, 0.9f));
        makeupGain.setGainLinear (Decibels::decibelsToGain (makeupDb));
    }
    else
    {
        makeupGain.setGainLinear (Decibels::decibelsToGain (Decibels::gainToDecibels (settings.drive)));
    }

    outputGain.setGainLinear (Decibels::decibelsToGain (settings.outputDb));
    wetGain.setGainLinear (mix);
    outputTrimGain.setGainLinear (Decibels::decibelsToGain (settings.outputTrimDb));
}

void GuipluginAudioProcessor::mixWithDry (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::dsp::AudioBlock<float> dryBlock (dryBuffer);
    juce::dsp::ProcessContextReplacing<float> dryContext (dryBlock);
    delayDryPath (dryBuffer);

    juce::dsp::AudioBlock<float> wetBlock (buffer);
    juce::dsp::ProcessContextReplacing<float> wetContext (wetBlock);
    wetGain.process (wetContext);
    outputGain.process (wetContext);
    makeupGain.process (wetContext);
    dryGain.process (dryContext);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.addFrom (channel, 0, dryBuffer, channel, 0, buffer.getNumSamples());

    outputTrimGain.process (wetContext);
}

// The dry path follows a change of latency by gliding its delay there: a
// jump of the delay would cut the dry waveform. Audio that passes with Power
// off or in the host's bypass takes the same delay line, so it stays in time
// with the reported latency and with what the processed path plays.
void GuipluginAudioProcessor::delayDryPath (juce::AudioBuffer<float>& samplesToDelay) noexcept
{
    constexpr float glidePerSample = 1.0f / 16.0f;
    const auto target = static_cast<float> (latencySamples);
    float delay = dryDelaySamples;
    for (int channel = 0; channel < samplesToDelay.getNumChannels(); ++channel)
    {
        delay = dryDelaySamples;
        auto* samples = samplesToDelay.getWritePointer (channel);
        for (int i = 0; i < samplesToDelay.getNumSamples(); ++i)
        {
            delay = target > delay ? std::min (target, delay + glidePerSample) : std::max (target, delay - glidePerSample);
            dryDelay.pushSample (channel, samples[i]);
            samples[i] = dryDelay.popSample (channel, delay);
        }
    }
    dryDelaySamples = delay;
}

void GuipluginAudioProcessor::updateOutputLevels (const juce::AudioBuffer<float>& buffer) noexcept
{
    const float left = channelRms (buffer, 0);
    const float right = getTotalNumOutputChannels() >= 2 ? channelRms (buffer, 1) : left;

    // × 8: a bar fills at an RMS of 1/8 (-18 dBFS); louder holds its last frame.
    blockMeters[0].push (left);
    meterLevelsLeft[1].store (blockMeters[0].getRms() * 8.0f);
    blockMeters[1].push (right);
    meterLevelsRight[1].store (blockMeters[1].getRms() * 8.0f);
}

} // namespace vellumor
