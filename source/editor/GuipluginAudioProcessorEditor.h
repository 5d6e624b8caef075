#pragma once

#include "FadeinPopupSlider.h"
#include "FilmStripComponent.h"
#include "ImageButtons.h"
#include "MeterComponent.h"
#include "lookandfeel/CustomLookAndFeelTT.h"
#include "lookandfeel/FilmStripKnobLook.h"
#include "lookandfeel/PresetLookAndFeel.h"
#include "presets/PresetBox.h"
#include "processor/GuipluginAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vellumor
{

// The plug-in's window: one fixed 2646 x 850 design, scaled as a whole by a
// factor that follows the window's width and is remembered in a settings file.
// The window never grows beyond the display it is shown on, less room for a
// window's frame and title bar.
class GuipluginAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = 2646;
    static constexpr int designHeight = 850;
    static constexpr int minimumWidth = 441;
    static constexpr int minimumHeight = 141;
    static constexpr double defaultSizeRatio = 0.4;
    // Room left on the display around the editor for the window that holds
    // it: the Standalone's frame, title bar and muted-input notice need
    // 8 x 64 pixels, a host's window its own frame and title bar.
    static constexpr int frameAllowanceWidth = 16;
    static constexpr int frameAllowanceHeight = 96;

    // Where the window's size is remembered: a file common to all users.
    static juce::PropertiesFile::Options defaultSettingsOptions();

    explicit GuipluginAudioProcessorEditor (GuipluginAudioProcessor& ownerProcessor,
                                            const juce::PropertiesFile::Options& settingsOptions = defaultSettingsOptions());
    ~GuipluginAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // Each child with its place in the design, bottom of the z-order first.
    struct Placement
    {
        juce::Component* component;
        juce::Rectangle<int> designBounds;
    };
    std::vector<Placement> getLayout();

private:
    void setUpKnobs();
    void addKnob (juce::Slider& knob, juce::LookAndFeel& look, const char* suffix);
    void setUpPresetButton (RetroCircuitSimpleButton& button, const pictures::PictureSpec& picture,
                            std::function<void()> onClick);
    void setUpToggle (Retrotogglebutton& toggle, const pictures::PictureSpec& picture, bool restartsModelSwitch);
    void attachControls();
    juce::PropertiesFile* settings();
    double storedSizeRatio();
    int maximumWidthOnDisplay() const;
    void fitToDisplay();

    juce::Image backgroundImage;
    GuipluginAudioProcessor& audioProcessor;
    PresetBox presetBox;

    CustomLookAndFeelBI trimLook;
    CustomLookAndFeelREV lowPassLook;
    CustomLookAndFeelKn highPassLook;
    CustomLookAndFeelA driveLook;
    CustomLookAndFeelC outputLook;
    CustomLookAndFeelD decayLook;
    CustomLookAndFeelE ratioLook;
    CustomLookAndFeelF mixLook;

    juce::TooltipWindow tooltipWindow;
    CustomLookAndFeelTT tooltipLook;
    PresetLookAndFeel presetLook;

    Retrotogglebutton AGButton { "AGButton" };
    RetroCircuitSimpleButton saveButton { "Save Button" };
    RetroCircuitSimpleButton deleteButton { "Delete Button" };
    RetroCircuitSimpleButton previousPresetButton { "Previous Preset Button" };
    RetroCircuitSimpleButton nextPresetButton { "Next Preset Button" };
    Retrotogglebutton powerButton { "powerButton" };
    Retrotogglebutton ultraButton { "ultraButton" };

    std::unique_ptr<juce::Slider> driveKnob;
    std::unique_ptr<juce::Slider> outpKnob;
    std::unique_ptr<juce::Slider> DecayKnob;
    std::unique_ptr<juce::Slider> RatioKnob;
    std::unique_ptr<FadeinPopupSlider> lpKnob;
    std::unique_ptr<FadeinPopupSlider> hpKnob;
    std::unique_ptr<FadeinPopupSlider> intrimKnob;
    std::unique_ptr<FadeinPopupSlider> outtrimKnob;
    std::unique_ptr<FadeinPopupSlider> drymixKnob;

    // Declared after the controls, so they go first.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;

    FilmStripComponent gainReductionStrip;
    MeterComponent outputMeterLeft;
    MeterComponent outputMeterRight;

    juce::ApplicationProperties appProperties;

    // The size the user chose, as a ratio of the design's width. A small
    // display may hold the window below it; that smaller size is not
    // stored, so a larger display opens the window at the user's size again.
    double chosenSizeRatio = defaultSizeRatio;
    bool heldByDisplay = false;

    // While the attachments first bring the toggles to their parameters, a
    // toggle that changes is not a user's action: opening the window must
    // not restart the model switch.
    bool attachingControls = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuipluginAudioProcessorEditor)
};

} // namespace vellumor
