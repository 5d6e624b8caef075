#pragma once

#include "../model/LstmModel.h"
#include "../presets/ProcessorPresetManager.h"
#include "AutoGainEstimator.h"
#include "BlockRmsMeter.h"
#include "GeometricGain.h"
#include "LatencyReport.h"
#include "OnePoleFilter.h"
#include "Parameters.h"
#include "RmsWindow.h"
#include "Voicing.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

namespace vellumor
{

class GuipluginAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int modelSlotCount = 100;

    GuipluginAudioProcessor();
    ~GuipluginAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState* getValueTreeState() noexcept { return valueTreeState.get(); }
    ProcessorPresetManager* getPresetManager() noexcept { return presetManager.get(); }

    // Values shared with the editor: its displays read the first three, its
    // AUTOGAIN and Ultra buttons restart the model switch through the last.
    std::atomic<float>& getGainReductionMeter() noexcept { return gainReductionMeter; }
    std::atomic<float>* getMeterLevelsLeft() noexcept { return meterLevelsLeft; }
    std::atomic<float>* getMeterLevelsRight() noexcept { return meterLevelsRight; }
    std::atomic<int>& getModelSwitchCountdown() noexcept { return modelSwitchCountdown; }

    // The model slot of a setting, or -1 for a setting that has none.
    static int modelSlotFor (float ratio, float decay) noexcept;
    const LstmModel& getModel (int channel, int slot) const noexcept;
    const LstmModel* getCurrentModel (int channel) const noexcept { return currentModels[static_cast<std::size_t> (channel)]; }
    const LstmModel* getPendingModel (int channel) const noexcept { return pendingModels[static_cast<std::size_t> (channel)]; }

private:
    // Read once at the start of a block, so that all of its steps work with the same values.
    struct BlockSettings
    {
        double sampleRate;
        float outputTrimDb, inputTrimDb, dryMix, drive, ratio, decay, lowPass, highPass;
        bool power, ultra, autoGainOn;
        float outputDb;
        float inputLinear;
    };

    void loadModelBanks();
    void processPreparedBlock (juce::AudioBuffer<float>& buffer);
    double runningPathLatency (double sampleRate, bool ultra) const noexcept;
    void updateVoicingFilters (const BlockSettings& settings);
    void publishRestValues() noexcept;
    void checkModelChange (const BlockSettings& settings) noexcept;
    void applyTrimAndDrive (juce::AudioBuffer<float>& buffer, const BlockSettings& settings) noexcept;
    void copyEstimateInput (const juce::AudioBuffer<float>& buffer) noexcept;
    void applyPreFilters (juce::AudioBuffer<float>& buffer, const BlockSettings& settings) noexcept;
    static void pushChannels (RmsWindow& window, const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    void runModels (juce::AudioBuffer<float>& buffer, const BlockSettings& settings) noexcept;
    void runModelsOn (juce::dsp::AudioBlock<float> block, const BlockSettings& settings) noexcept;
    void updateGainReduction (float rmsIn, float rmsOut) noexcept;
    void stepSwitchSequence (juce::AudioBuffer<float>& buffer) noexcept;
    void applySwitchAction (int count, bool stepStarts, float stepDone, juce::AudioBuffer<float>& buffer) noexcept;
    void setGainTargets (const BlockSettings& settings) noexcept;
    void mixWithDry (juce::AudioBuffer<float>& buffer) noexcept;
    void delayDryPath (juce::AudioBuffer<float>& samplesToDelay) noexcept;
    void updateOutputLevels (const juce::AudioBuffer<float>& buffer) noexcept;

    using IirFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    std::atomic<float> gainReductionMeter { 0.0f };
    std::atomic<float> meterLevelsLeft[2] { 0.0f, 0.0f };
    std::atomic<float> meterLevelsRight[2] { 0.0f, 0.0f };
    OnePoleFilter preLowPass;
    OnePoleFilter preHighPass;
    LstmModel modelsLeft[modelSlotCount];
    LstmModel modelsRight[modelSlotCount];
    bool modelConditioned = false;
    std::atomic<int> modelSwitchCountdown { 0 };
    bool modelReady = false;
    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
    std::unique_ptr<ProcessorPresetManager> presetManager;
    BlockRmsMeter blockMeters[2];
    std::array<LstmModel*, 2> currentModels { nullptr, nullptr };
    std::array<LstmModel*, 2> pendingModels { nullptr, nullptr };
    IirFilter highPassFilter;
    IirFilter lowPassFilter;
    IirFilter lowBandFilter;
    IirFilter highShelfFilter;
    // The 20 Hz high-pass again, on the auto-gain estimate's input side: what
    // it removes (DC, rumble) is not level that the make-up should restore.
    IirFilter estimateHighPass;
    GeometricGain driveGain;
    juce::dsp::Gain<float> inputTrimGain;
    juce::dsp::Gain<float> outputTrimGain;
    juce::dsp::Gain<float> dryGain;
    juce::dsp::Gain<float> wetGain;
    juce::dsp::Gain<float> outputGain;
    GeometricGain makeupGain;
    bool modelChangePending = true;
    // The switch sequence's gain at the end of the last block.
    float switchLevel = 1.0f;
    // A step of the switch sequence lasts a block, and at least this many
    // samples: blocks of a few samples would turn its fades into steps, and
    // empty blocks would skip them, or the silence the new models settle in.
    static constexpr float minimumSwitchStepSamples = 32.0f;
    // The step the samples below belong to, and how many it has had.
    int switchStepCount = 0;
    int switchStepSamples = 0;
    bool lastUltra = false;
    // The oversampling and voicing that go with the running model pair. A
    // change of Ratio, Decay Time or Ultra takes effect at the swap, in
    // silence: switching oversamplers (and the dry delay with them) or filter
    // coefficients at full level would click.
    bool runningUltra = false;
    Voicing runningVoicing {};
    Voicing pendingVoicing {};
    int lastDecay = 0;
    int lastRatio = 0;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler2x;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler4x;
    bool prepared = false;
    // The rate everything was built for; blocks run at it whatever the
    // framework's own record of the rate says.
    double preparedSampleRate = 44100.0;
    juce::AudioBuffer<float> dryBuffer;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> dryDelay;
    float gainReductionExponent = 2.0f;
    AutoGainEstimator autoGain;
    std::array<std::atomic<float>*, parameterCount> parameterValues {};
    RmsWindow inputRmsWindow;
    RmsWindow outputRmsWindow;
    const float meterSmoothing = 0.75f;
    // The running path's latency, the audio thread's own; the host learns it
    // through the report.
    int latencySamples = 0;
    LatencyReport latencyReport { *this };
    // The dry path's delay, gliding toward latencySamples after a change.
    float dryDelaySamples = 0.0f;
    // Prepared storage, so that a block allocates nothing: the block after
    // trim and drive for the auto-gain estimate.
    juce::AudioBuffer<float> inputCopy;
    // What prepareToPlay sized the buffers for; larger blocks come in pieces.
    int preparedBlockSize = 1;
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuipluginAudioProcessor)
};

} // namespace vellumor
