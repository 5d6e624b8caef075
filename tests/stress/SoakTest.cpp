// Ten minutes of program audio per sample rate under random automation of
// every parameter: the output stays finite, adds no clicks of its own and
// the heap does not grow.

#include "TemporaryHome.h"
#include "processor/GuipluginAudioProcessor.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <iostream>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

// Block sizes vary from block to block as some hosts send them, down to a
// single sample.
constexpr int maximumBlockSize = 512;
constexpr int smallestBlockSize = 1;
constexpr double soakSeconds = 600.0;
constexpr double warmUpSeconds = 20.0;

// Program material in segments of 0.2 to 3 s: drum-like bursts, tones, noise
// and silence, each at its own level from -40 to 0 dBFS.
class ProgramGenerator
{
public:
    explicit ProgramGenerator (double rate) : sampleRate (rate) { startSegment(); }

    float next()
    {
        if (--remaining <= 0)
            startSegment();
        switch (kind)
        {
            case Kind::drums: return level * drumSample();
            case Kind::tone: return level * toneSample();
            case Kind::noise: return level * (2.0f * random.nextFloat() - 1.0f);
            case Kind::silence: break;
        }
        return 0.0f;
    }

private:
    enum class Kind { drums, tone, noise, silence };

    void startSegment()
    {
        kind = static_cast<Kind> (random.nextInt (4));
        remaining = static_cast<int> (sampleRate * (0.2 + 2.8 * random.nextDouble()));
        level = juce::Decibels::decibelsToGain (-40.0f * random.nextFloat());
        frequency = 40.0 * std::pow (200.0, random.nextDouble()); // 40 Hz to 8 kHz
        phase = 0.0;
        beatLength = static_cast<int> (sampleRate * (0.15 + 0.45 * random.nextDouble()));
        beatPosition = 0;
    }

    float toneSample()
    {
        phase += juce::MathConstants<double>::twoPi * std::min (frequency, 0.45 * sampleRate) / sampleRate;
        return static_cast<float> (std::sin (phase));
    }

    // A kick-like decaying low sine with a sharp noise attack, once a beat.
    float drumSample()
    {
        if (++beatPosition >= beatLength)
            beatPosition = 0;
        const double t = beatPosition / sampleRate;
        const double body = std::exp (-t / 0.08) * std::sin (juce::MathConstants<double>::twoPi * 70.0 * t);
        const double attack = std::exp (-t / 0.004) * (2.0 * random.nextDouble() - 1.0);
        return static_cast<float> (0.7 * body + 0.3 * attack);
    }

    const double sampleRate;
    juce::Random random { 7 };
    Kind kind = Kind::silence;
    int remaining = 0;
    float level = 0.0f;
    double frequency = 0.0, phase = 0.0;
    int beatLength = 1, beatPosition = 0;
};

// The largest sample-to-sample jump against the RMS of all the jumps over a
// window. A click is one jump out of proportion to the signal's own steps;
// the measure does not move with the level, and a signal that the
// compression and saturation fill with overtones has larger steps throughout,
// which raise the RMS as much as the largest.
class JumpMeter
{
public:
    void add (const float* samples, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const float jump = std::abs (samples[i] - previous);
            largestJump = std::max (largestJump, jump);
            sumOfSquaredJumps += static_cast<double> (jump) * jump;
            sumOfSquares += static_cast<double> (samples[i]) * samples[i];
            previous = samples[i];
        }
        length += count;
    }

    float rms() const { return length > 0 ? static_cast<float> (std::sqrt (sumOfSquares / length)) : 0.0f; }
    float jumpCrest() const
    {
        return length > 0 ? largestJump / static_cast<float> (std::sqrt (sumOfSquaredJumps / length)) : 0.0f;
    }

    void startWindow()
    {
        largestJump = 0.0f;
        sumOfSquaredJumps = 0.0;
        sumOfSquares = 0.0;
        length = 0;
    }

    float largestJump = 0.0f;

private:
    float previous = 0.0f;
    double sumOfSquaredJumps = 0.0, sumOfSquares = 0.0;
    int length = 0;
};

struct SoakFigures
{
    bool allFinite = true;
    float largestJumpRatio = 0.0f;
    double largestJumpRatioAtSeconds = 0.0;
    int measuredWindows = 0;
    long long heapAfterWarmUp = 0;
    long long heapAtEnd = 0;
};

long long heapInUse() { return static_cast<long long> (mallinfo2().uordblks); }

// Drives one processor through the whole soak at one rate.
class Soak
{
public:
    explicit Soak (double rate) : sampleRate (rate), program (rate)
    {
        processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        processor->prepareToPlay (sampleRate, maximumBlockSize);
        windowLength = static_cast<int> (0.05 * sampleRate);
    }

    SoakFigures run()
    {
        const auto totalSamples = static_cast<long long> (soakSeconds * sampleRate);
        const auto warmUpSamples = static_cast<long long> (warmUpSeconds * sampleRate);
        bool warm = false;
        for (position = 0; position < totalSamples;)
        {
            if (! warm && position >= warmUpSamples)
            {
                warm = true;
                figures.heapAfterWarmUp = heapInUse();
            }
            automate();
            const int blockSize = smallestBlockSize + random.nextInt (maximumBlockSize - smallestBlockSize + 1);
            processOneBlock (std::min<long long> (blockSize, totalSamples - position));
        }
        figures.heapAtEnd = heapInUse();
        return figures;
    }

private:
    // Every parameter moves: on average one change per 30 ms, any value of its
    // range; the power switch is off a fifth of the time.
    void automate()
    {
        if (random.nextInt (static_cast<int> (0.03 * sampleRate / (maximumBlockSize / 2))) != 0)
            return;
        const auto& parameters = processor->getParameters();
        auto* parameter = parameters[random.nextInt (parameters.size())];
        const bool isPower = parameter == processor->getValueTreeState()->getParameter (ParameterIds::powerButton);
        const float value = isPower ? (random.nextInt (5) == 0 ? 0.0f : 1.0f) : random.nextFloat();
        if (isPower && value != parameter->getValue())
            powerToggledInWindow = true;
        parameter->setValueNotifyingHost (value);
    }

    void processOneBlock (long long length)
    {
        const auto numSamples = static_cast<int> (length);
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = program.next();
            block.setSample (0, i, x);
            block.setSample (1, i, 0.7f * x);
        }
        input.add (block.getReadPointer (0), numSamples);

        processor->processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                figures.allFinite = figures.allFinite && std::isfinite (block.getSample (channel, i));
        output.add (block.getReadPointer (0), numSamples);

        position += numSamples;
        samplesInWindow += numSamples;
        if (samplesInWindow >= windowLength)
            closeWindow();
    }

    // Each window's output measure is judged once the next window is in,
    // against the largest of: the dry input's measure over this window and
    // the one before (the filters and models carry a jump on a little), and
    // the output's own measure in the windows either side. The compressor's
    // saturation gives a loud low tone a sharp edge in every cycle, so the
    // output's steady measure can lie far above the clean input's; a click is
    // a jump that stands out from both. Windows where either side is too
    // quiet to judge, or where the power switch changed (that passes the
    // input as it came, by design a hard switch), are not judged.
    struct Window
    {
        float output = 0.0f, input = 0.0f;
        bool judged = false, powerToggled = false;
        double endSeconds = 0.0;
    };

    void closeWindow()
    {
        Window window;
        const bool loudEnough = input.rms() > quietLevel && output.rms() > quietLevel;
        window.output = loudEnough ? output.jumpCrest() : 0.0f;
        window.input = input.rms() > quietLevel ? input.jumpCrest() : 0.0f;
        window.powerToggled = powerToggledInWindow;
        window.judged = loudEnough && output.largestJump > quietLevel && ! powerToggledInWindow && ! previous.powerToggled;
        window.endSeconds = static_cast<double> (position) / sampleRate;

        if (previous.judged)
            judge (previous, std::max ({ previous.input, beforePrevious.input, beforePrevious.output, window.output }));
        beforePrevious = previous;
        previous = window;

        powerToggledInWindow = false;
        input.startWindow();
        output.startWindow();
        samplesInWindow = 0;
    }

    void judge (const Window& window, float reference)
    {
        ++figures.measuredWindows;
        const float ratio = window.output / reference;
        if (ratio > figures.largestJumpRatio)
        {
            figures.largestJumpRatio = ratio;
            figures.largestJumpRatioAtSeconds = window.endSeconds;
        }
    }

    static constexpr float quietLevel = 1.0e-3f; // -60 dBFS

    const double sampleRate;
    std::unique_ptr<GuipluginAudioProcessor> processor = std::make_unique<GuipluginAudioProcessor>();
    ProgramGenerator program;
    juce::Random random { 11 };
    juce::AudioBuffer<float> storage { 2, maximumBlockSize };
    juce::MidiBuffer midi;
    JumpMeter input, output;
    Window beforePrevious, previous;
    bool powerToggledInWindow = false;
    int windowLength = 1, samplesInWindow = 0;
    long long position = 0;
    SoakFigures figures;
};

class SoakTest : public ::testing::TestWithParam<double>
{
protected:
    TemporaryHome home;
};

} // namespace

TEST_P (SoakTest, TenMinutesOfProgramUnderAutomation)
{
    const auto figures = Soak (GetParam()).run();

    std::cout << "[ soak     ] " << GetParam() << " Hz: largest jump ratio " << figures.largestJumpRatio << " at "
              << figures.largestJumpRatioAtSeconds << " s over " << figures.measuredWindows << " windows; heap "
              << figures.heapAfterWarmUp << " bytes after warm-up, " << figures.heapAtEnd << " at the end\n";

    EXPECT_TRUE (figures.allFinite);
    EXPECT_GT (figures.measuredWindows, 1000);
    // Clean runs stay below 7 at every rate; a gain or filter switched
    // within one sample, or a fade that jumps back to full level, shows as 15
    // and more.
    EXPECT_LT (figures.largestJumpRatio, 8.0f);
    EXPECT_EQ (figures.heapAtEnd, figures.heapAfterWarmUp);
}

namespace
{
std::string rateName (const ::testing::TestParamInfo<double>& rate)
{
    return std::to_string (static_cast<int> (rate.param)) + "Hz";
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Rates, SoakTest, ::testing::Values (22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0),
                          rateName);
