#include "MessageLoop.h"
#include "TemporaryHome.h"
#include "editor/GuipluginAudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace vellumor;
using namespace vellumor::testing;

namespace
{

// Stands in for the displays the desktop found (none without an X server)
// with one main display, for as long as it lives.
class ScopedMainDisplay
{
public:
    static constexpr int panelHeight = 40;

    // Keeps a copy of the displays found and puts a single main display in their place; the
    // destructor restores the copy, so later tests see the desktop as it was.
    ScopedMainDisplay (int width, int height)
        : displays (const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays())),
          found (displays.displays)
    {
        show (width, height);
    }

    ~ScopedMainDisplay() { displays.displays = found; }

    // A screen of that size with a panel along its bottom.
    void show (int width, int height)
    {
        juce::Displays::Display display {};
        display.isMain = true;
        display.totalArea = { width, height };
        // The editor must fit the user area, not the whole screen: 1280 x 720 gives a user area of
        // 1280 x 680.
        display.userArea = display.totalArea.withTrimmedBottom (panelHeight);
        display.scale = 1.0;
        display.dpi = 96.0;
        displays.displays = { display };
    }

    // Reads index 0, which show has always filled by the time any test calls this.
    juce::Rectangle<int> userArea() const { return displays.displays.getReference (0).userArea; }

private:
    juce::Displays& displays;
    // Taken once at construction, so restoring it undoes every later call to show.
    const juce::Array<juce::Displays::Display> found;
};

// An editor over a fresh processor, with HOME and the settings file in a
// temporary folder of the test's own.
class EditorWindow : public ::testing::Test
{
protected:
    std::unique_ptr<GuipluginAudioProcessorEditor> openEditor()
    {
        // Each call builds a new editor over the same processor, reading its size from the test's
        // own settings file.
        return std::make_unique<GuipluginAudioProcessorEditor> (*processor, settingsOptions());
    }

    juce::PropertiesFile::Options settingsOptions() const
    {
        auto options = GuipluginAudioProcessorEditor::defaultSettingsOptions();
        // Only the folder changes; the file name and format stay those the editor uses by default,
        // so the editor and these helpers read the same file.
        options.folderName = settingsFolder.getFullPathName();
        return options;
    }

    juce::File settingsFile() const { return settingsOptions().getDefaultFile(); }

    // Takes a var so tests can store text such as "nan" as well as numbers; the ASSERT only ends
    // this helper, not the calling test.
    void storeSizeRatio (const juce::var& ratio)
    {
        juce::PropertiesFile file (settingsOptions());
        file.setValue ("sizeRatio", ratio);
        ASSERT_TRUE (file.saveIfNeeded());
    }

    void setParameter (const char* id, float value)
    {
        auto* parameter = processor->getValueTreeState()->getParameter (id);
        // The plain value is mapped into the parameter's 0 to 1 range first, and the host
        // notification reaches listeners such as the editor's controls.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float parameterValue (const char* id) { return processor->getValueTreeState()->getRawParameterValue (id)->load(); }

    double storedSizeRatio() const { return juce::PropertiesFile (settingsOptions()).getDoubleValue ("sizeRatio"); }

    // Whether the editor, with room for its window's frame, fits in the room.
    static bool fitsIn (const juce::Component& editor, juce::Rectangle<int> room)
    {
        // The frame allowance is added on each axis before comparing, as a window's frame around
        // the editor needs that room too.
        return editor.getWidth() + GuipluginAudioProcessorEditor::frameAllowanceWidth <= room.getWidth()
               && editor.getHeight() + GuipluginAudioProcessorEditor::frameAllowanceHeight <= room.getHeight();
    }

    // A display on which the full design size fits, whatever the test machine's.
    ScopedMainDisplay display { 3840, 2160 };
    TemporaryHome home;
    // Declared after home, so the temporary home already exists when this path is built from it.
    const juce::File settingsFolder = home.documents().getParentDirectory().getChildFile ("settings");
    // Declared after home and settingsFolder, so HOME is already redirected when the processor is
    // built.
    std::unique_ptr<GuipluginAudioProcessor> processor = std::make_unique<GuipluginAudioProcessor>();
};

} // namespace

TEST_F (EditorWindow, OpensAtTheDefaultSizeAndRemembersItsWidth)
{
    {
        auto editor = openEditor();
        // With nothing stored the editor opens at width 1058; the height 340 is 1058 × 850 / 2646
        // = 339.87, rounded.
        EXPECT_EQ (editor->getWidth(), 1058);
        EXPECT_EQ (editor->getHeight(), 340);
    }
    juce::PropertiesFile stored (settingsOptions());
    // The ratio is computed as a float quotient and widened to double, so the expected value
    // repeats that division in float to compare exactly.
    EXPECT_EQ (stored.getDoubleValue ("sizeRatio"), static_cast<double> (1058.0f / 2646.0f));

    // 441 and 2646 are the narrowest and widest widths the editor allows, as the clamping test
    // below shows.
    for (const int width : { 441, 777, 1323, 2646 })
    {
        {
            auto editor = openEditor();
            // The asked height matches the aspect, so only the stored width ratio is under test.
            editor->setSize (width, juce::roundToInt (width * 850.0 / 2646.0));
        }
        auto reopened = openEditor();
        EXPECT_EQ (reopened->getWidth(), width);
        // The expected height repeats the editor's arithmetic: float ratio, widened, times 850;
        // e.g. 777 gives 777 / 2646 × 850 ≈ 249.6, which rounds to 250.
        EXPECT_EQ (reopened->getHeight(), juce::roundToInt (static_cast<double> (static_cast<float> (width) / 2646.0f) * 850.0));
    }
}

TEST_F (EditorWindow, AStoredSizeBeyondTheLimitsIsClampedToThem)
{
    // Ratios above 1 clamp to the full width 2646. 0.01, which would give about 26 pixels, and -1
    // both clamp to 441, one sixth of 2646.
    const std::pair<double, int> cases[] = { { 5.0, 2646 }, { 0.01, 441 }, { -1.0, 441 } };
    for (const auto& [ratio, width] : cases)
    {
        storeSizeRatio (ratio);
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), width) << ratio;
    }
}

TEST_F (EditorWindow, AStoredSizeThatIsNoNumberOpensAtTheDefaultSize)
{
    // Text that names no finite number must give the default 1058 x 340, not a clamped size.
    for (const char* stored : { "nan", "inf", "-inf" })
    {
        storeSizeRatio (stored);
        auto editor = openEditor();
        EXPECT_EQ (editor->getWidth(), 1058) << stored;
        EXPECT_EQ (editor->getHeight(), 340) << stored;
    }
}

TEST_F (EditorWindow, ARememberedFullSizeOpensWithinASmallerDisplayAndStaysRemembered)
{
    // Width-bound screens, a height-bound one, and one narrower than the
    // default size.
    for (const auto& [width, height] : { std::pair { 1280, 720 }, { 1920, 1080 }, { 3840, 720 }, { 640, 480 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        // The display changes before each opening. The user areas are 1280 x 680, 1920 x 1040,
        // 3840 x 680 and 640 x 440, and none of them holds the stored full 2646 x 850.
        display.show (width, height);
        storeSizeRatio (1.0);
        {
            auto editor = openEditor();
            const auto room = display.userArea();
            EXPECT_TRUE (fitsIn (*editor, room)) << editor->getWidth() << " x " << editor->getHeight();
            // As large as fits: it fills the room across or down.
            EXPECT_TRUE (! fitsIn (*editor, room.withTrimmedRight (2)) || ! fitsIn (*editor, room.withTrimmedBottom (2)))
                << editor->getWidth() << " x " << editor->getHeight();
            // The fitted size keeps the design aspect 2646:850 to within 0.01, whether width or
            // height was the bound.
            EXPECT_NEAR (static_cast<double> (editor->getWidth()) / editor->getHeight(), 2646.0 / 850.0, 0.01);
        }
        // Held by the display, not by the user: the user's size stays.
        EXPECT_EQ (storedSizeRatio(), 1.0);
    }

    // Back on the large display the remembered 1.0 opens at full size again, so the earlier
    // fitting never overwrote it.
    display.show (3840, 2160);
    auto editor = openEditor();
    EXPECT_EQ (editor->getWidth(), 2646);
    EXPECT_EQ (editor->getHeight(), 850);
}

TEST_F (EditorWindow, OnASmallDisplayResizingStopsThereAndTheUsersSizeIsStored)
{
    display.show (1280, 720);
    storeSizeRatio (1.0);
    int widest = 0;
    {
        auto editor = openEditor();
        widest = editor->getWidth();
        // 800 x 257 already has the aspect (800 × 850 / 2646 ≈ 257) and lies within the limits and
        // the display, so the constrainer keeps it.
        editor->setBoundsConstrained ({ 0, 0, 800, 257 });
        EXPECT_EQ (editor->getWidth(), 800);
    }
    // A size the user chose is stored, unlike the one the display forced on opening.
    EXPECT_EQ (storedSizeRatio(), static_cast<double> (800.0f / 2646.0f));

    auto editor = openEditor();
    EXPECT_EQ (editor->getWidth(), 800);
    // Asking for far more than fits stops at the width the display allowed on opening, not at
    // 2646.
    editor->setBoundsConstrained ({ 0, 0, 5000, 1600 });
    EXPECT_EQ (editor->getWidth(), widest);
    EXPECT_TRUE (fitsIn (*editor, display.userArea()));
}

// The editor learns its display once it is placed in a window.
TEST_F (EditorWindow, FitsItsDisplayAgainWhenPlacedInAWindow)
{
    storeSizeRatio (1.0);
    auto editor = openEditor();
    ASSERT_EQ (editor->getWidth(), 2646);

    display.show (1280, 720);
    juce::Component window;
    // The window is never shown; being added to a parent is enough for the editor to refit to the
    // smaller display.
    window.addChildComponent (*editor);
    EXPECT_TRUE (fitsIn (*editor, display.userArea()));
    window.removeChildComponent (editor.get());
    // The refit, like the one on opening, leaves the user's stored ratio alone.
    EXPECT_EQ (storedSizeRatio(), 1.0);
}

TEST_F (EditorWindow, EveryChildSitsAtItsDesignPlaceScaledByTheWidth)
{
    auto editor = openEditor();
    for (const int width : { 1323, 2646 })
    {
        // Integer division is exact here: 1323 gives 425 and 2646 gives 850.
        editor->setSize (width, width * 850 / 2646);
        const float scale = static_cast<float> (width) / 2646.0f;
        // Pairs of child and design rectangle, in the order the children were added.
        const auto layout = editor->getLayout();
        ASSERT_EQ (layout.size(), 20u);
        for (const auto& [component, design] : layout)
        {
            // Each child keeps its design rectangle as bounds, so the scaling must come from a
            // transform on it, which getBoundsInParent applies.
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
        // Child indices must rise strictly along the layout, so the first placement is the
        // backmost child.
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
    // 5000 x 1600 is cut to the widest 2646, 100 x 30 is raised to the narrowest 441, and 1323 x
    // 425 is kept as asked.
    for (const auto& c : { Case { { 0, 0, 5000, 1600 }, 2646 }, Case { { 0, 0, 100, 30 }, 441 }, Case { { 0, 0, 1323, 425 }, 1323 } })
    {
        editor->setBoundsConstrained (c.asked);
        EXPECT_EQ (editor->getWidth(), c.expectedWidth);
        EXPECT_NEAR (static_cast<double> (editor->getWidth()) / editor->getHeight(), 2646.0 / 850.0, 0.01);
    }
}

// The preset icons are drawn in the middle of their buttons' rectangles,
// which overlap; around the icons lies blank panel, where a stray click must
// neither delete nor change the preset.
TEST_F (EditorWindow, PresetButtonsTakeClicksOnlyOnTheirDrawnIcons)
{
    struct Case
    {
        int x, y; // in the design
        const char* button; // nullptr: the panel
    };
    // Points are in design coordinates; each one is scaled to the editor's current width before it
    // is hit-tested.
    const Case cases[] = {
        { 1648, 90, "Save Button" }, { 1674, 90, "Save Button" }, { 1700, 90, "Save Button" },
        { 1674, 62, "Save Button" }, { 1674, 119, "Save Button" },
        { 1742, 90, "Delete Button" }, { 1766, 90, "Delete Button" }, { 1790, 90, "Delete Button" },
        { 1766, 59, "Delete Button" }, { 1766, 123, "Delete Button" },
        { 1463, 90, "Previous Preset Button" }, { 1477, 90, "Previous Preset Button" }, { 1491, 90, "Previous Preset Button" },
        { 1534, 90, "Next Preset Button" }, { 1547, 90, "Next Preset Button" }, { 1562, 90, "Next Preset Button" },
        // between save and delete, where their rectangles overlap
        { 1708, 90, nullptr }, { 1720, 90, nullptr }, { 1735, 90, nullptr },
        // beside delete
        { 1797, 90, nullptr }, { 1812, 90, nullptr },
        // beside save, beside next, and between previous and next
        { 1630, 90, nullptr }, { 1580, 90, nullptr }, { 1498, 90, nullptr }, { 1512, 90, nullptr }, { 1526, 90, nullptr },
        // above the icons
        { 1674, 50, nullptr }, { 1766, 48, nullptr }, { 1477, 50, nullptr },
        // the undrawn lower halves
        { 1674, 180, nullptr }, { 1766, 160, nullptr }, { 1477, 160, nullptr }, { 1547, 200, nullptr },
    };

    auto editor = openEditor();
    editor->setVisible (true); // as in the host's window; hidden components take no clicks
    for (const int width : { 1058, 1764 })
    {
        // Checked at the default width 1058 and at two thirds of 2646, 1764, so the hit shapes
        // must scale with the drawing.
        editor->setSize (width, juce::roundToInt (width * 850.0 / 2646.0));
        const float scale = static_cast<float> (width) / 2646.0f;
        for (const auto& c : cases)
        {
            // The scaled design point lands on the same spot of the artwork at either width.
            const auto* hit = editor->getComponentAt (juce::Point<int> (c.x, c.y).toFloat() * scale);
            ASSERT_NE (hit, nullptr);
            // A click on blank panel must land on the editor itself, not on a button whose
            // rectangle only covers the point.
            if (c.button == nullptr)
                EXPECT_EQ (hit, editor.get()) << "width " << width << " at " << c.x << ", " << c.y << ": " << hit->getName();
            else
                EXPECT_EQ (hit->getName(), c.button) << "width " << width << " at " << c.x << ", " << c.y;
        }
    }
}

TEST_F (EditorWindow, ControlsFollowTheirParametersBothWays)
{
    auto editor = openEditor();
    // Layout index 0 is taken as the drive knob and 2 as the ratio knob; if the layout order
    // changes, a cast fails and the assert stops the test.
    auto* drive = dynamic_cast<juce::Slider*> (editor->getLayout()[0].component);
    auto* ratio = dynamic_cast<juce::Slider*> (editor->getLayout()[2].component);
    ASSERT_TRUE (drive != nullptr && ratio != nullptr);

    // A synchronous notification makes the parameter change before the next line reads it.
    drive->setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameterValue (ParameterIds::driveKnob), 0.5f);
    setParameter (ParameterIds::driveKnob, 0.25f);
    EXPECT_DOUBLE_EQ (drive->getValue(), 0.25);

    // The knobs take the parameters' ranges, steps and defaults.
    ratio->setValue (2.4, juce::sendNotificationSync);
    // 2.4 lands on 2.0, because the knob takes its parameter's whole-number step.
    EXPECT_FLOAT_EQ (parameterValue (ParameterIds::RatioKnob), 2.0f);
    EXPECT_DOUBLE_EQ (ratio->getMaximum(), 5.0);
    // Pairs of layout index and the value a double-click returns the knob to.
    const std::pair<int, double> defaults[] = { { 0, 0.01 }, { 2, 3.0 }, { 3, 3.0 }, { 6, 100.0 } };
    for (const auto& [index, value] : defaults)
        EXPECT_NEAR (dynamic_cast<juce::Slider*> (editor->getLayout()[static_cast<size_t> (index)].component)->getDoubleClickReturnValue(),
                     value, 1.0e-6) << index;

    auto* trim = dynamic_cast<juce::Slider*> (editor->getLayout()[4].component);
    // The trim knob's value text ends with the " dB" suffix.
    EXPECT_TRUE (trim->getTextFromValue (3.0).endsWith (" dB"));
}

TEST_F (EditorWindow, AutoGainAndUltraRestartTheModelSwitchButOpeningDoesNot)
{
    // Both toggles start off and the countdown is zeroed, so any change to it afterwards comes
    // from what the test does.
    setParameter (ParameterIds::AGButton, 0.0f);
    setParameter (ParameterIds::ultraButton, 0.0f);
    auto& countdown = processor->getModelSwitchCountdown();
    countdown.store (0);

    auto editor = openEditor();
    // Opening the editor sets its buttons from the parameters without restarting the countdown.
    EXPECT_EQ (countdown.load(), 0);
    auto* autoGain = dynamic_cast<juce::Button*> (editor->getLayout()[17].component);
    auto* ultra = dynamic_cast<juce::Button*> (editor->getLayout()[18].component);
    auto* power = dynamic_cast<juce::Button*> (editor->getLayout()[19].component);
    EXPECT_FALSE (autoGain->getToggleState());
    EXPECT_TRUE (power->getToggleState());

    autoGain->triggerClick();
    // Pumping lets anything the click posted to the message loop run before the checks.
    pumpMessages (50);
    EXPECT_EQ (parameterValue (ParameterIds::AGButton), 1.0f);
    EXPECT_EQ (countdown.load(), 12);

    countdown.store (0);
    setParameter (ParameterIds::ultraButton, 1.0f); // automation while the window is open
    EXPECT_TRUE (ultra->getToggleState());
    // A parameter change alone, with no click on the button, also restarts the countdown to 12.
    EXPECT_EQ (countdown.load(), 12);

    countdown.store (0);
    // Switching power off changes its parameter but must leave the countdown at 0.
    power->triggerClick();
    pumpMessages (50);
    EXPECT_EQ (parameterValue (ParameterIds::powerButton), 0.0f);
    EXPECT_EQ (countdown.load(), 0);
}

TEST_F (EditorWindow, RendersTheBackgroundAndSurvivesReopening)
{
    // Three openings in a row over one processor check that building and destroying editors in
    // turn keeps working.
    for (int opening = 0; opening < 3; ++opening)
    {
        auto editor = openEditor();
        const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
        ASSERT_EQ (snapshot.getWidth(), 1058);
        // Not one flat colour: the panel's artwork is drawn.
        const auto corner = snapshot.getPixelAt (5, 5);
        int differing = 0;
        // Every 17th pixel is sampled; at 1058 x 340 that is 63 × 20 = 1260 samples, so more than
        // 100 differing from the corner means the artwork was drawn.
        for (int y = 0; y < snapshot.getHeight(); y += 17)
            for (int x = 0; x < snapshot.getWidth(); x += 17)
                differing += snapshot.getPixelAt (x, y) != corner ? 1 : 0;
        EXPECT_GT (differing, 100);
        // Lets the open editor's queued messages run before it is destroyed at the end of the
        // loop.
        pumpMessages (20);
    }
}
