// Everything a host does at once: blocks on the audio thread, automation from
// a thread of its own, state save and restore, preset loads and an open
// editor on the message thread. Meant to run under ThreadSanitizer too.

#include "MessageLoop.h"
#include "TemporaryHome.h"
#include "editor/GuipluginAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int maximumBlockSize = 512;
constexpr int runMilliseconds = 3000;

struct AudioThreadResult
{
    std::atomic<int> blocks { 0 };
    std::atomic<int> nonFiniteBlocks { 0 };
};

// Noise bursts and silence in random blocks of up to the prepared size,
// zero-sample blocks included.
void runAudio (GuipluginAudioProcessor& processor, const std::atomic<bool>& stop, AudioThreadResult& result)
{
    juce::Random random (1);
    juce::AudioBuffer<float> storage (2, maximumBlockSize);
    juce::MidiBuffer midi;
    while (! stop.load())
    {
        const int numSamples = random.nextInt (maximumBlockSize + 1);
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), 2, numSamples);
        const float level = random.nextInt (4) == 0 ? 0.0f : random.nextFloat();
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                block.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));

        processor.processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (block.getSample (channel, i)))
                {
                    result.nonFiniteBlocks.fetch_add (1);
                    channel = 2;
                    break;
                }
        result.blocks.fetch_add (1);
    }
}

// A host's automation lane: every parameter, random values, with gestures.
void runAutomation (GuipluginAudioProcessor& processor, const std::atomic<bool>& stop, std::atomic<int>& changes)
{
    juce::Random random (2);
    const auto& parameters = processor.getParameters();
    while (! stop.load())
    {
        auto* parameter = parameters[random.nextInt (parameters.size())];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (random.nextFloat());
        parameter->endChangeGesture();
        changes.fetch_add (1);
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
}

juce::Button* findButton (GuipluginAudioProcessorEditor& editor, const juce::String& name)
{
    for (const auto& placement : editor.getLayout())
        if (auto* button = dynamic_cast<juce::Button*> (placement.component); button != nullptr && button->getName() == name)
            return button;
    return nullptr;
}

juce::File writePreset (GuipluginAudioProcessor& processor, const juce::String& name, float drive, float ratio)
{
    auto& state = *processor.getValueTreeState();
    for (const auto& [id, value] : { std::pair<const char*, float> { ParameterIds::driveKnob, drive },
                                     { ParameterIds::RatioKnob, ratio } })
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    state.copyState();
    auto* manager = processor.getPresetManager();
    const auto file = manager->getPresetDirectory().getChildFile (name + manager->getFileExtension());
    manager->savePreset (nullptr, file);
    return file;
}

} // namespace

TEST (Threads, AudioAutomationStatePresetsAndEditorRunTogether)
{
    TemporaryHome home;
    auto processor = std::make_unique<GuipluginAudioProcessor>();
    const juce::File presets[] = { writePreset (*processor, "Soft", 0.2f, 1.0f), writePreset (*processor, "Hard", 0.9f, 5.0f) };
    processor->getPresetManager()->loadPreset (presets[0], nullptr);

    auto settingsOptions = GuipluginAudioProcessorEditor::defaultSettingsOptions();
    settingsOptions.folderName = home.documents().getParentDirectory().getChildFile ("settings").getFullPathName();
    auto editor = std::make_unique<GuipluginAudioProcessorEditor> (*processor, settingsOptions);
    auto* ultra = findButton (*editor, "ultraButton");
    auto* autoGain = findButton (*editor, "AGButton");
    auto* nextPreset = findButton (*editor, "Next Preset Button");
    ASSERT_NE (ultra, nullptr);
    ASSERT_NE (autoGain, nullptr);
    ASSERT_NE (nextPreset, nullptr);

    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->prepareToPlay (sampleRate, maximumBlockSize);

    std::atomic<bool> stop { false };
    AudioThreadResult audio;
    std::atomic<int> automationChanges { 0 };
    std::thread audioThread (runAudio, std::ref (*processor), std::cref (stop), std::ref (audio));
    std::thread automationThread (runAutomation, std::ref (*processor), std::cref (stop), std::ref (automationChanges));

    // The message thread: the editor's timers and repaints run in between.
    juce::Random random (3);
    int stateRoundTrips = 0;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (runMilliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        switch (random.nextInt (6))
        {
            case 0:
            {
                juce::MemoryBlock state;
                processor->getStateInformation (state);
                processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                ++stateRoundTrips;
                break;
            }
            case 1: processor->getPresetManager()->loadPreset (presets[random.nextInt (2)], nullptr); break;
            case 2: nextPreset->triggerClick(); break;
            case 3: (random.nextBool() ? ultra : autoGain)->triggerClick(); break;
            case 4: editor->createComponentSnapshot (editor->getLocalBounds()); break;
            default: break;
        }
        pumpMessages (5);
    }

    stop = true;
    audioThread.join();
    automationThread.join();
    pumpMessages (50);
    editor.reset();

    std::cout << "[ threads  ] " << audio.blocks.load() << " blocks, " << automationChanges.load()
              << " parameter changes, " << stateRoundTrips << " state round trips\n";
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_GT (automationChanges.load(), 0);
    EXPECT_GT (stateRoundTrips, 0);
    EXPECT_EQ (audio.nonFiniteBlocks.load(), 0);
}

namespace
{

// The latency a freshly prepared processor reports for the given Ultra setting.
int preparedLatency (bool ultra, double rate = sampleRate)
{
    auto reference = std::make_unique<GuipluginAudioProcessor>();
    reference->getValueTreeState()->getParameter (ParameterIds::ultraButton)->setValueNotifyingHost (ultra ? 1.0f : 0.0f);
    reference->setRateAndBufferSizeDetails (rate, maximumBlockSize);
    reference->prepareToPlay (rate, maximumBlockSize);
    return reference->getLatencySamples();
}

// Sets Ultra Mode, then plays silence until its switch sequence has ended.
void switchUltraAndPlayTheSwitchThrough (GuipluginAudioProcessor& processor, bool on)
{
    processor.getValueTreeState()->getParameter (ParameterIds::ultraButton)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    juce::AudioBuffer<float> silence (2, maximumBlockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        silence.clear();
        processor.processBlock (silence, midi);
    }
}

// Steady noise, with Ultra Mode toggled the way a host delivers automation:
// within the audio callback.
void runAudioTogglingUltra (GuipluginAudioProcessor& processor, const std::atomic<bool>& stop, std::atomic<int>& toggles)
{
    juce::Random random (4);
    juce::AudioBuffer<float> block (2, maximumBlockSize);
    juce::MidiBuffer midi;
    auto* ultra = processor.getValueTreeState()->getParameter (ParameterIds::ultraButton);
    for (int count = 0; ! stop.load(); ++count)
    {
        // Long enough apart for each switch sequence to finish.
        if (count % 40 == 39)
        {
            ultra->setValueNotifyingHost (ultra->getValue() < 0.5f ? 1.0f : 0.0f);
            toggles.fetch_add (1);
        }
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < maximumBlockSize; ++i)
                block.setSample (channel, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
        processor.processBlock (block, midi);
    }
}

} // namespace

// What a host reads on its message thread while the audio thread changes the
// latency: the latency itself, the parameters and the state.
TEST (Threads, HostReadsLatencyParametersAndStateWhileUltraToggles)
{
    TemporaryHome home;
    const int latencyOff = preparedLatency (false), latencyOn = preparedLatency (true);
    ASSERT_NE (latencyOff, latencyOn);

    auto processor = std::make_unique<GuipluginAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->prepareToPlay (sampleRate, maximumBlockSize);

    std::atomic<bool> stop { false };
    std::atomic<int> toggles { 0 };
    std::thread audioThread (runAudioTogglingUltra, std::ref (*processor), std::cref (stop), std::ref (toggles));

    std::set<int> latenciesSeen;
    float parameterSum = 0.0f;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (runMilliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        latenciesSeen.insert (processor->getLatencySamples());
        for (auto* parameter : processor->getParameters())
            parameterSum += parameter->getValue();
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);
        pumpMessages (5);
    }
    stop = true;
    audioThread.join();

    // With the audio stopped, Ultra ends off and the switch runs to its end:
    // the reported latency follows within the message loop.
    switchUltraAndPlayTheSwitchThrough (*processor, false);
    EXPECT_TRUE (pumpUntil ([&] { return processor->getLatencySamples() == latencyOff; }))
        << "reported " << processor->getLatencySamples() << ", Ultra off has " << latencyOff;

    std::cout << "[ threads  ] " << toggles.load() << " Ultra toggles, latencies seen:";
    for (const int latency : latenciesSeen)
        std::cout << ' ' << latency;
    std::cout << '\n';
    EXPECT_GE (toggles.load(), 2);
    EXPECT_EQ (latenciesSeen, (std::set<int> { latencyOff, latencyOn })) << "the host saw each path's latency";
    EXPECT_TRUE (std::isfinite (parameterSum));
}

// A host that prepares on a thread of its own while the latency timer runs on
// the message thread, the two rates giving two latencies so that each prepare
// writes a new one. A prepare that met the timer leaves its number to the
// timer, so the last prepare's latency stands within the timer's next ticks,
// and stays.
TEST (Threads, PrepareOnHostThreadWhileLatencyTimerRuns)
{
    TemporaryHome home;
    constexpr double otherRate = 96000.0;
    auto processor = std::make_unique<GuipluginAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->prepareToPlay (sampleRate, maximumBlockSize);
    const int latencyAtRate = processor->getLatencySamples();
    processor->prepareToPlay (otherRate, maximumBlockSize);
    const int latencyAtOtherRate = processor->getLatencySamples();
    ASSERT_NE (latencyAtRate, latencyAtOtherRate);

    std::atomic<bool> stop { false };
    std::atomic<int> prepares { 0 };
    std::thread hostThread ([&]
    {
        while (! stop.load())
        {
            const double rate = prepares.load() % 2 == 0 ? sampleRate : otherRate;
            processor->prepareToPlay (rate, maximumBlockSize);
            prepares.fetch_add (1);
        }
    });
    pumpMessages (1000);
    stop = true;
    hostThread.join();

    const int lastLatency = prepares.load() % 2 == 0 ? latencyAtOtherRate : latencyAtRate;
    EXPECT_TRUE (pumpUntil ([&] { return processor->getLatencySamples() == lastLatency; }));
    pumpMessages (200);
    EXPECT_EQ (processor->getLatencySamples(), lastLatency);
    std::cout << "[ threads  ] " << prepares.load() << " prepares beside the latency timer\n";
    EXPECT_GE (prepares.load(), 2);
}

namespace
{

// Stands in for a host that answers each announcement of a new latency on
// its message thread, where the VST3 wrapper calls it, before the call
// returns.
class AnsweringHost final : public juce::AudioProcessorListener
{
public:
    // Told how many announcements came before this one.
    std::function<void (int)> answer;
    int announcements = 0;

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged && juce::MessageManager::existsAndIsCurrentThread())
            answer (announcements++);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
};

// ThreadSanitizer does not see the timed lock of std::timed_mutex: this
// tries a plain one until the time is up.
bool lockWithin (std::mutex& mutex, std::chrono::seconds patience)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (! mutex.try_lock())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

} // namespace

// A host may answer the announcement by re-activating the plug-in: on the
// calling thread, on a thread of its own that it waits for, or on its own
// thread under a mutex of its own that its handler takes too. None of them
// waits for the plug-in, and the latency of the path then prepared is
// reported. A regression ends each wait after a few seconds, as a failure.
TEST (Threads, HostReactivatingOnTheLatencyAnnouncementNeverWaitsForThePlugin)
{
    TemporaryHome home;
    constexpr double playingRate = 48000.0, otherRate = 96000.0;
    constexpr auto patience = std::chrono::seconds (3);

    struct Case
    {
        const char* what;
        std::function<void (std::function<void()> reactivate, std::future<void>& hostWork, bool& answeredInTime)> answer;
    };
    const Case cases[] = {
        { "on the calling thread",
          [] (auto reactivate, auto&, bool& answeredInTime)
          {
              reactivate();
              answeredInTime = true;
          } },
        { "on the host's thread, waiting for it",
          [&] (auto reactivate, auto& hostWork, bool& answeredInTime)
          {
              hostWork = std::async (std::launch::async, reactivate);
              answeredInTime = hostWork.wait_for (patience) == std::future_status::ready;
          } },
        { "under the host's mutex, taken by its handler too",
          [&] (auto reactivate, auto& hostWork, bool& answeredInTime)
          {
              auto hostMutex = std::make_shared<std::mutex>();
              auto holding = std::make_shared<std::promise<void>>();
              auto held = holding->get_future();
              hostWork = std::async (std::launch::async, [=]
              {
                  const std::lock_guard<std::mutex> guard (*hostMutex);
                  holding->set_value();
                  reactivate();
              });
              answeredInTime = held.wait_for (patience) == std::future_status::ready && lockWithin (*hostMutex, patience);
              if (answeredInTime)
                  hostMutex->unlock();
          } },
    };

    const int expectedLatency = preparedLatency (true, otherRate);

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        auto processor = std::make_unique<GuipluginAudioProcessor>();
        processor->setRateAndBufferSizeDetails (playingRate, maximumBlockSize);
        processor->prepareToPlay (playingRate, maximumBlockSize);
        const int latencyBefore = processor->getLatencySamples();

        AnsweringHost host;
        processor->addListener (&host);
        std::future<void> hostWork;
        bool answeredInTime = false;
        const auto reactivate = [&processor]
        {
            processor->releaseResources();
            processor->setRateAndBufferSizeDetails (otherRate, maximumBlockSize);
            processor->prepareToPlay (otherRate, maximumBlockSize);
        };
        host.answer = [&] (int before)
        {
            if (before == 0)
                testCase.answer (reactivate, hostWork, answeredInTime);
        };

        // Ultra switched on while playing: the running path's new latency
        // reaches the host from the timer.
        switchUltraAndPlayTheSwitchThrough (*processor, true);
        EXPECT_TRUE (pumpUntil ([&] { return host.announcements > 0; }));
        EXPECT_TRUE (answeredInTime);
        if (hostWork.valid())
            hostWork.wait();

        EXPECT_TRUE (pumpUntil ([&] { return processor->getLatencySamples() == expectedLatency; }))
            << "reported " << processor->getLatencySamples() << ", the path prepared has " << expectedLatency;
        EXPECT_NE (latencyBefore, expectedLatency);
        processor->removeListener (&host);
    }
}

// A host slow to answer the announcement finds a new number published by the
// time each answer ends, as the audio thread goes on, or a prepareToPlay met
// the tick: each tick still calls the host at most twice, and the last number
// is reported. The ticks are run here, with no message loop, so that each
// one's calls are counted exactly.
TEST (Threads, EachLatencyTickCallsTheHostAtMostTwiceWhateverHappensWhileItAnswers)
{
    TemporaryHome home;
    constexpr int changingAnswers = 6;
    const auto prepareOnTheHostsThread = [] (LatencyReport& report, int samples)
    {
        std::thread ([&report, samples] { report.reportNow (samples); }).join();
    };

    struct Case
    {
        const char* what;
        std::function<void (LatencyReport&, int answersBefore)> answer;
        int finalLatency;
    };
    const Case cases[] = {
        { "the audio thread publishes during each of the first answers",
          [] (auto& report, int before)
          {
              if (before < changingAnswers)
                  report.publish (100 + before);
          },
          100 + changingAnswers - 1 },
        { "a prepare on the host's thread meets the first answer, which waits for it",
          [&] (auto& report, int before)
          {
              if (before == 0)
                  prepareOnTheHostsThread (report, 7);
          },
          7 },
        { "a prepare on the host's thread meets each of the first answers",
          [&] (auto& report, int before)
          {
              if (before < changingAnswers)
                  prepareOnTheHostsThread (report, 200 + before);
          },
          200 + changingAnswers - 1 },
        { "a prepare on the calling thread in the first answer",
          [] (auto& report, int before)
          {
              if (before == 0)
                  report.reportNow (7);
          },
          7 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.what);
        auto processor = std::make_unique<GuipluginAudioProcessor>();
        LatencyReport report (*processor);
        AnsweringHost host;
        host.answer = [&] (int before) { testCase.answer (report, before); };
        processor->addListener (&host);

        report.publish (50);
        int ticks = 0, mostCallsInATick = 0;
        for (int calls = -1; calls != 0 && ticks < 100; ++ticks)
        {
            const int before = host.announcements;
            report.reportPublished();
            calls = host.announcements - before;
            mostCallsInATick = std::max (mostCallsInATick, calls);
        }

        EXPECT_LE (mostCallsInATick, 2);
        EXPECT_LT (ticks, 100) << "the ticks came to a number the host has";
        EXPECT_EQ (processor->getLatencySamples(), testCase.finalLatency);
        processor->removeListener (&host);
    }
}
