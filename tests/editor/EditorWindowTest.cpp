#include "MessageLoop.h"
#include "TemporaryHome.h"
#include "editor/GuipluginAudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

// An editor over a fresh processor, with HOME and the settings file in a
// temporary folder of the test's own.
class EditorWindow : public ::testing::Test
{
protected:
    std::unique_ptr<GuipluginAudioProcessorEditor> openEditor()
    {
        return std::make_unique<GuipluginAudioProcessorEditor> (*processor, settingsOptions());
    }

    juce::PropertiesFile::Options settingsOptions() const
    {
        auto options = GuipluginAudioProcessorEditor::defaultSettingsOptions();
        options.folderName = settingsFolder.getFullPathName();
        return options;
    }

    juce::File settingsFile() const { return settingsOptions().getDefaultFile(); }

    void storeSizeRatio (double ratio)
    {
        juce::PropertiesFile file (settingsOptions());
        file.setValue ("sizeRatio", ratio);
        ASSERT_TRUE (file.saveIfNeeded());
    }

    void setParameter (const char* id, float value)
    {
        auto* parameter = processor->getValueTreeState()->getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float parameterValue (const char* id) { return processor->getValueTreeState()->getRawParameterValue (id)->load(); }

    TemporaryHome home;
    const juce::File settingsFolder = home.documents().getParentDirectory().getChildFile ("settings");
    std::unique_ptr<GuipluginAudioProcessor> processor = std::make_unique<GuipluginAudioProcessor>();
};

} // namespace

TEST_F (EditorWindow, OpensAtTheDefaultSizeAndRemembersItsWidth)
{
    {
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), 1058);
        EXPECT_EQ (editor->getHeight(), 340);
    }
    juce::PropertiesFile stored (settingsOptions());
    EXPECT_EQ (stored.getDoubleValue ("sizeRatio"), static_cast<double> (1058.0f / 2646.0f));

    for (const int width : { 441, 777, 1323, 2646 })
    {
        {
            auto editor = openEditor();
            editor->setSize (width, juce::roundToInt (width * 850.0 / 2646.0));
        }
        auto reopened = openEditor();
        EXPECT_EQ (reopened->getWidth(), width);
        EXPECT_EQ (reopened->getHeight(), juce::roundToInt (static_cast<double> (static_cast<float> (width) / 2646.0f) * 850.0));
    }
}

TEST_F (EditorWindow, AStoredSizeBeyondTheLimitsIsClampedToThem)
{
    const std::pair<double, int> cases[] = { { 5.0, 2646 }, { 0.01, 441 }, { -1.0, 441 } };
    for (const auto& [ratio, width] : cases)
    {
        storeSizeRatio (ratio);
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), width) << ratio;
    }
}

TEST_F (EditorWindow, EveryChildSitsAtItsDesignPlaceScaledByTheWidth)
{
    auto editor = openEditor();
    for (const int width : { 1323, 2646 })
    {
        editor->setSize (width, width * 850 / 2646);
        const float scale = static_cast<float> (width) / 2646.0f;
        const auto layout = editor->getLayout();
        ASSERT_EQ (layout.size(), 20u);
        for (const auto& [component, design] : layout)
        {
            EXPECT_EQ (component->getBounds(), design);
            EXPECT_EQ (component->getParentComponent(), editor.get());
            const auto shown = component->getBoundsInParent();
            const auto expected = design.toFloat() * scale;
            for (const auto& [actual, wanted] : { std::pair<int, float> { shown.getX(), expected.getX() },
                                                  { shown.getY(), expected.getY() },
                                                  { shown.getRight(), expected.getRight() },
                                                  { shown.getBottom(), expected.getBottom() } })
                EXPECT_NEAR (actual, wanted, 1.0f);
        }
    }

    // The z-order is the layout's order.
    int previousIndex = -1;
    for (const auto& placement : editor->getLayout())
    {
        const int index = editor->getIndexOfChildComponent (placement.component);
        EXPECT_GT (index, previousIndex);
        previousIndex = index;
    }
}

TEST_F (EditorWindow, ResizingKeepsTheAspectAndTheLimits)
{
    auto editor = openEditor();
    struct Case
    {
        juce::Rectangle<int> asked;
        int expectedWidth;
    };
    for (const auto& c : { Case { { 0, 0, 5000, 1600 }, 2646 }, Case { { 0, 0, 100, 30 }, 441 }, Case { { 0, 0, 1323, 425 }, 1323 } })
    {
        editor->setBoundsConstrained (c.asked);
        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_NEAR (static_cast<double> (editor->getWidth()) / editor->getHeight(), 2646.0 / 850.0, 0.01);
    }
}

// The lower halves of the preset buttons lie over the blank panel: a stray
// click there must neither delete nor change the preset.
TEST_F (EditorWindow, PresetButtonsTakeClicksOnlyInTheirDrawnTopHalf)
{
    auto editor = openEditor();
    editor->setVisible (true); // as in the host's window; hidden components take no clicks
    const float scale = static_cast<float> (editor->getWidth()) / 2646.0f;
    const juce::StringArray presetButtons { "Save Button", "Delete Button", "Previous Preset Button", "Next Preset Button" };

    int checked = 0;
    for (const auto& [component, design] : editor->getLayout())
    {
        if (! presetButtons.contains (component->getName()))
            continue;
        ++checked;
        SCOPED_TRACE (component->getName().toStdString());

        const auto at = [&] (int designX, int designY)
        {
            return editor->getComponentAt (juce::Point<float> (static_cast<float> (designX), static_cast<float> (designY)) * scale);
        };
        const int x = design.getCentreX();
        const int drawnBottom = design.getY() + design.getHeight() / 2;
        for (const int y : { design.getY() + 2, design.getY() + design.getHeight() / 4, drawnBottom - 3 })
            EXPECT_EQ (at (x, y), component) << "drawn, y " << y;
        for (const int y : { drawnBottom + 3, design.getY() + design.getHeight() * 3 / 4, design.getBottom() - 2 })
            EXPECT_EQ (at (x, y), editor.get()) << "undrawn, y " << y;
    }
    EXPECT_EQ (checked, 4);
}

TEST_F (EditorWindow, ControlsFollowTheirParametersBothWays)
{
    auto editor = openEditor();
    auto* drive = dynamic_cast<juce::Slider*> (editor->getLayout()[0].component);
    auto* ratio = dynamic_cast<juce::Slider*> (editor->getLayout()[2].component);
    ASSERT_TRUE (drive != nullptr && ratio != nullptr);

    drive->setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameterValue (ParameterIds::driveKnob), 0.5f);
    setParameter (ParameterIds::driveKnob, 0.25f);
    EXPECT_DOUBLE_EQ (drive->getValue(), 0.25);

    // The knobs take the parameters' ranges, steps and defaults.
    ratio->setValue (2.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameterValue (ParameterIds::RatioKnob), 2.0f);
    EXPECT_DOUBLE_EQ (ratio->getMaximum(), 5.0);
    const std::pair<int, double> defaults[] = { { 0, 0.01 }, { 2, 3.0 }, { 3, 3.0 }, { 6, 100.0 } };
    for (const auto& [index, value] : defaults)
        EXPECT_NEAR (dynamic_cast<juce::Slider*> (editor->getLayout()[static_cast<size_t> (index)].component)->getDoubleClickReturnValue(),
                     value, 1.0e-6) << index;

    auto* trim = dynamic_cast<juce::Slider*> (editor->getLayout()[4].component);
    EXPECT_TRUE (trim->getTextFromValue (3.0).endsWith (" dB"));
}

TEST_F (EditorWindow, AutoGainAndUltraRestartTheModelSwitchButOpeningDoesNot)
{
    setParameter (ParameterIds::AGButton, 0.0f);
    setParameter (ParameterIds::ultraButton, 0.0f);
    auto& countdown = processor->getModelSwitchCountdown();
    countdown.store (0);

    auto editor = openEditor();
    EXPECT_EQ (countdown.load(), 0);
    auto* autoGain = dynamic_cast<juce::Button*> (editor->getLayout()[17].component);
    auto* ultra = dynamic_cast<juce::Button*> (editor->getLayout()[18].component);
    auto* power = dynamic_cast<juce::Button*> (editor->getLayout()[19].component);
    EXPECT_FALSE (autoGain->getToggleState());
    EXPECT_TRUE (power->getToggleState());

    autoGain->triggerClick();
    pumpMessages (50);
    EXPECT_EQ (parameterValue (ParameterIds::AGButton), 1.0f);
    EXPECT_EQ (countdown.load(), 12);

    countdown.store (0);
    setParameter (ParameterIds::ultraButton, 1.0f); // automation while the window is open
    EXPECT_TRUE (ultra->getToggleState());
    EXPECT_EQ (countdown.load(), 12);

    countdown.store (0);
    power->triggerClick();
    pumpMessages (50);
    EXPECT_EQ (parameterValue (ParameterIds::powerButton), 0.0f);
    EXPECT_EQ (countdown.load(), 0);
}

TEST_F (EditorWindow, RendersTheBackgroundAndSurvivesReopening)
{
    for (int opening = 0; opening < 3; ++opening)
    {
        auto editor = openEditor();
        const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
        ASSERT_EQ (snapshot.getWidth(), 1058);
        // Not one flat colour: the panel's artwork is drawn.
        const auto corner = snapshot.getPixelAt (5, 5);
        int differing = 0;
        for (int y = 0; y < snapshot.getHeight(); y += 17)
            for (int x = 0; x < snapshot.getWidth(); x += 17)
                differing += snapshot.getPixelAt (x, y) != corner ? 1 : 0;
        EXPECT_GT (differing, 100);
        pumpMessages (20);
    }
}
