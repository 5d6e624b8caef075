#include "GuipluginAudioProcessor.h"

#include "GainReductionCurve.h"
#include "editor/GuipluginAudioProcessorEditor.h"
#include "ModelTexts.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace vellumor
{

namespace
{
// Walks the framework's binary value-tree stream without building anything.
// The framework's reader trusts the counts in the data: a few corrupt bytes
// can make it reserve gigabytes for children, loop billions of times over
// properties or array entries, or recurse until the stack runs out. Data pass
// only when every count fits in the bytes that remain and the nesting stays
// shallow; our own state is two levels deep.
class TreeStreamCheck
{
public:
    TreeStreamCheck (const void* data, std::size_t size) noexcept
        : next (static_cast<const juce::uint8*> (data)), remaining (size) {}

    bool isWellFormed() noexcept { return tree (0); }

private:
    static constexpr int maximumDepth = 64;

    bool skip (std::size_t count) noexcept
    {
        if (count > remaining)
            return false;
        next += count;
        remaining -= count;
        return true;
    }

    bool byte (juce::uint8& value) noexcept
    {
        if (remaining == 0)
            return false;
        value = *next;
        return skip (1);
    }

    // As written by OutputStream::writeCompressedInt.
    bool compressedInt (int& value) noexcept
    {
        juce::uint8 sizeByte = 0;
        if (! byte (sizeByte))
            return false;
        const int numBytes = sizeByte & 0x7f;
        if (numBytes > 4 || static_cast<std::size_t> (numBytes) > remaining)
            return false;
        juce::uint32 magnitude = 0;
        for (int i = 0; i < numBytes; ++i)
            magnitude |= static_cast<juce::uint32> (next[i]) << (8 * i);
        skip (static_cast<std::size_t> (numBytes));
        // The framework negates the magnitude as an int: keep it in range.
        if (magnitude > static_cast<juce::uint32> (std::numeric_limits<int>::max()))
            return false;
        value = (sizeByte & 0x80) != 0 ? -static_cast<int> (magnitude) : static_cast<int> (magnitude);
        return true;
    }

    // A count of items that each take at least minimumBytes.
    bool count (int& value, std::size_t minimumBytes) noexcept
    {
        return compressedInt (value) && value >= 0 && static_cast<std::size_t> (value) <= remaining / minimumBytes;
    }

    bool nonEmptyString() noexcept
    {
        const auto* end = static_cast<const juce::uint8*> (std::memchr (next, 0, remaining));
        return end != nullptr && end != next && skip (static_cast<std::size_t> (end - next) + 1);
    }

    bool value (int depth) noexcept
    {
        int numBytes = 0;
        if (! compressedInt (numBytes))
            return false;
        if (numBytes <= 0)
            return true;

        juce::uint8 marker = 0;
        if (! byte (marker))
            return false;
        switch (marker)
        {
            case 1: return skip (4);              // int
            case 2: case 3: return true;          // true, false
            case 4: return skip (8);              // double
            case 6: return skip (8);              // int64
            case 7:                               // array
            {
                int numElements = 0;
                if (depth >= maximumDepth || ! count (numElements, 1))
                    return false;
                for (int i = 0; i < numElements; ++i)
                    if (! value (depth + 1))
                        return false;
                return true;
            }
            default: return skip (static_cast<std::size_t> (numBytes) - 1); // string, binary, unknown
        }
    }

    bool tree (int depth) noexcept
    {
        int numProperties = 0;
        if (depth > maximumDepth || ! nonEmptyString() || ! count (numProperties, 3))
            return false;
        for (int i = 0; i < numProperties; ++i)
            if (! nonEmptyString() || ! value (depth))
                return false;

        int numChildren = 0;
        if (! count (numChildren, 4))
            return false;
        for (int i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;
        return true;
    }

    const juce::uint8* next;
    std::size_t remaining;
};

// A stored value that is not a number would pass unclamped through the
// parameter into every gain; such a parameter takes its default instead.
void dropNonFiniteParameterValues (juce::ValueTree& tree)
{
    static const juce::Identifier valueId ("value");
    for (auto child : tree)
        if (child.hasProperty (valueId) && ! std::isfinite (static_cast<double> (child.getProperty (valueId))))
            child.removeProperty (valueId, nullptr);
}

// The framework's reader pads a truncated or foreign stream with zeros and
// still returns a valid tree, which would silently reset every parameter.
// Writing the tree back tells: a tree read within the data never takes more
// bytes than the data hold.
juce::ValueTree readTreeWithinData (const void* data, std::size_t size)
{
    if (! TreeStreamCheck (data, size).isWellFormed())
        return {};

    auto tree = juce::ValueTree::readFromData (data, size);
    if (! tree.isValid())
        return {};

    juce::MemoryOutputStream rewritten;
    tree.writeToStream (rewritten);
    return rewritten.getDataSize() <= size ? tree : juce::ValueTree();
}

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

// Low-pass cutoffs at or above half the sample rate make the filters blow
// up (rates below 40 kHz); this limit leaves 44.1 kHz and above untouched.
float belowNyquist (float frequency, double sampleRate) noexcept
{
    return std::min (frequency, 0.49f * static_cast<float> (sampleRate));
}

juce::File findPresetDirectory()
{
    auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #if JUCE_WINDOWS
    // A read-only attribute on Documents would block the presets; only the
    // folder itself is touched. Elsewhere the same call would make the folder
    // writable by every user, so its permissions stay the user's own.
    documents.setReadOnly (false, false);
   #endif
    return documents.getChildFile ("Brindlewick/Presets/Vellum/");
}
} // namespace

GuipluginAudioProcessor::GuipluginAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    loadModelBanks();

    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, juce::Identifier ("Vellum"),
                                                                             createParameterLayout());

    presetManager = std::make_unique<ProcessorPresetManager> (*this, *valueTreeState, findPresetDirectory(), ".rcp");

    for (std::size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = valueTreeState->getRawParameterValue (rawParameterOrder[i]);
}

GuipluginAudioProcessor::~GuipluginAudioProcessor() = default;

const juce::String GuipluginAudioProcessor::getName() const { return "Vellumor"; }

void GuipluginAudioProcessor::loadModelBanks()
{
    const auto& texts = modelTexts();
    std::vector<juce::MemoryBlock> blocks;
    for (const auto& text : texts)
        blocks.emplace_back (text.data, static_cast<std::size_t> (text.size));

    for (std::size_t n = 1; n <= blocks.size(); ++n)
    {
        const auto slot = 24 + n;
        modelsLeft[slot].loadJson (blocks[n - 1]);
        modelsRight[slot].loadJson (blocks[n - 1]);
    }
}

int GuipluginAudioProcessor::modelSlotFor (float ratio, float decay) noexcept
{
    constexpr int slotBase[6] = { 25, 31, 37, 43, 49, 55 };
    if (! (decay >= 0.0f && decay <= 5.0f))
        return -1;
    for (int r = 0; r < 6; ++r)
        if (ratio == static_cast<float> (r))
            return static_cast<int> (static_cast<float> (slotBase[r]) + decay);
    return -1;
}

const LstmModel& GuipluginAudioProcessor::getModel (int channel, int slot) const noexcept
{
    return channel == 0 ? modelsLeft[slot] : modelsRight[slot];
}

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
    setLatencySamples (latencySamples);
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

struct GuipluginAudioProcessor::BlockSettings
{
    double sampleRate;
    float outputTrimDb, inputTrimDb, dryMix, drive, ratio, decay, lowPass, highPass;
    bool power, ultra, autoGainOn;
    float outputDb;
    float inputLinear;
};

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
    settings.sampleRate = getSampleRate();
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
    if (latencySamples != getLatencySamples())
        setLatencySamples (latencySamples);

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
    if (slot < 0)
        return;

    pendingModels = { &modelsLeft[slot], &modelsRight[slot] };
    pendingVoicing = voicingFor (settings.ratio, settings.decay, settings.ultra);
    modelSwitchCountdown.store (12);
    modelReady = true;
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
        const float from = stepStarts ? std::min (start, switchLevel) : switchLevel;
        const float to = std::min (from, start - 0.25f * stepDone);
        ramp (from, to);
        switchLevel = to;
    }
    else if (count >= 5)
    {
        if (count == 8 && stepStarts)
        {
            currentModels = pendingModels;
            runningUltra = lastUltra;
            runningVoicing = pendingVoicing;
            highPassFilter.reset();
            modelConditioned = currentModels[0] != nullptr && currentModels[0]->getInputSize() > 1;
        }
        buffer.clear();
        switchLevel = 0.0f;
    }
    else
    {
        // 4 to 1: fade the new pair in.
        const float start = static_cast<float> (4 - count) * 0.25f;
        const float from = stepStarts ? start : switchLevel;
        const float to = start + 0.25f * stepDone;
        ramp (from, to);
        switchLevel = to;
    }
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

double GuipluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool GuipluginAudioProcessor::acceptsMidi() const { return false; }
bool GuipluginAudioProcessor::producesMidi() const { return false; }
bool GuipluginAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* GuipluginAudioProcessor::createEditor()
{
    return new GuipluginAudioProcessorEditor (*this);
}

bool GuipluginAudioProcessor::hasEditor() const { return true; }

int GuipluginAudioProcessor::getNumPrograms() { return 1; }
int GuipluginAudioProcessor::getCurrentProgram() { return 0; }
void GuipluginAudioProcessor::setCurrentProgram (int) {}
const juce::String GuipluginAudioProcessor::getProgramName (int) { return {}; }
void GuipluginAudioProcessor::changeProgramName (int, const juce::String&) {}

void GuipluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The parameter state copies new values into its tree only on a timer:
    // the copy takes them in first, so a save right after a change keeps it.
    juce::MemoryOutputStream stream (destData, false);
    valueTreeState->copyState().writeToStream (stream);
}

void GuipluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size from a host would otherwise become a huge unsigned length.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto tree = readTreeWithinData (data, static_cast<std::size_t> (sizeInBytes));
    if (! tree.isValid())
        return;

    dropNonFiniteParameterValues (tree);
    valueTreeState->state = tree;
}

bool GuipluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

} // namespace vellumor

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vellumor::GuipluginAudioProcessor();
}
