/*
 * Builds the plugin window: knobs, toggles, preset buttons, a gain-reduction film strip and two
 * output meters, each tied to the processor's parameters, preset manager or published levels.
 * Every part has fixed bounds in design coordinates, and the window scales them all by one ratio.
 * The constructor's order matters: controls are made and attached to parameters, then the settings
 * file is named so that the stored size ratio can be read, then the size is fitted to the display.
 * resized saves the ratio the user picks unless the display forced a smaller size, and
 * parentHierarchyChanged fits the window again when the editor is placed in a new window.
 */
#include "GuipluginAudioProcessorEditor.h"

#include "EmbeddedArtwork.h"

#include <cmath>

namespace vellumor
{

namespace
{
constexpr int tooltipDelayMs = 100;
// Key under which the window's width as a fraction of the design width is kept in the shared
// settings file; it is read at construction and written on each resize the user makes.
constexpr const char* sizeRatioKey = "sizeRatio";
} // namespace

// One settings file for all users of the machine, named from the application name and the settings
// suffix, under Application Support on macOS.
juce::PropertiesFile::Options GuipluginAudioProcessorEditor::defaultSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vellumor";
    options.filenameSuffix = "settings";
    options.folderName = "";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = true;
    return options;
}

GuipluginAudioProcessorEditor::GuipluginAudioProcessorEditor (GuipluginAudioProcessor& ownerProcessor,
                                                              const juce::PropertiesFile::Options& settingsOptions)
    : juce::AudioProcessorEditor (ownerProcessor),
      backgroundImage (loadPicture (pictures::background)),
      audioProcessor (ownerProcessor),
      presetBox (*ownerProcessor.getPresetManager()),
      gainReductionStrip (&ownerProcessor.getGainReductionMeter(), 1.0f),
      outputMeterLeft (ownerProcessor.getMeterLevelsLeft()),
      outputMeterRight (ownerProcessor.getMeterLevelsRight())
{
    tooltipWindow.setMillisecondsBeforeTipAppears (tooltipDelayMs);
    tooltipWindow.setLookAndFeel (&tooltipLook);

    // A null picture here leaves the strip with a null image, and its paint then draws nothing.
    const auto gainReductionPicture = loadPicture (pictures::gainReductionStrip);
    setUpKnobs();

    gainReductionStrip.setFilmStrip (gainReductionPicture, static_cast<unsigned int> (pictures::gainReductionStrip.frames));
    addAndMakeVisible (gainReductionStrip);
    addAndMakeVisible (presetBox);
    presetBox.setLookAndFeel (&presetLook);
    addAndMakeVisible (outputMeterLeft);
    addAndMakeVisible (outputMeterRight);

    setUpPresetButton (saveButton, pictures::saveIcon, [this] { presetBox.savePresetAs(); });
    setUpPresetButton (deleteButton, pictures::deleteIcon, [this] { presetBox.deleteSelectedPreset(); });
    setUpPresetButton (previousPresetButton, pictures::previousIcon, [this] { presetBox.selectPreviousPreset(); });
    setUpPresetButton (nextPresetButton, pictures::nextIcon, [this] { presetBox.selectNextPreset(); });

    // Only Auto-gain and Ultra restart the model switch countdown when clicked; the power switch
    // only changes its parameter.
    setUpToggle (AGButton, pictures::autoGainToggle, true);
    setUpToggle (ultraButton, pictures::ultraToggle, true);
    setUpToggle (powerButton, pictures::powerSwitch, false);

    attachControls();

    // Must come before storedSizeRatio, which reads the file these options name.
    appProperties.setStorageParameters (settingsOptions);

    // Any resize keeps the design's proportions, so each width gives exactly one height.
    getConstrainer()->setFixedAspectRatio (static_cast<double> (designWidth) / designHeight);

    chosenSizeRatio = storedSizeRatio();
    setResizable (true, true);
    fitToDisplay();
}

GuipluginAudioProcessorEditor::~GuipluginAudioProcessorEditor()
{
    presetBox.setLookAndFeel (nullptr);
    // The look-and-feel objects are members of the editor, so each knob lets go of its look before
    // those members are destroyed.
    for (auto* knob : std::initializer_list<juce::Slider*> { driveKnob.get(), outpKnob.get(), DecayKnob.get(),
                                                             RatioKnob.get(), intrimKnob.get(), outtrimKnob.get(),
                                                             drymixKnob.get(), lpKnob.get(), hpKnob.get() })
        knob->setLookAndFeel (nullptr);
    tooltipWindow.setLookAndFeel (nullptr);
}

void GuipluginAudioProcessorEditor::setUpKnobs()
{
    // Drive, output, ratio and decay are plain rotary sliders with no text. The trims, mix and
    // filters show their value in a fading bubble, with the unit suffix that addKnob sets.
    const auto makeKnob = [] (const char* name) {
        auto knob = std::make_unique<juce::Slider> (name);
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        return knob;
    };
    const auto makePopupKnob = [] {
        return std::make_unique<FadeinPopupSlider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    };

    driveKnob = makeKnob ("driveKnob");
    addKnob (*driveKnob, driveLook, "");
    outpKnob = makeKnob ("outpKnob");
    addKnob (*outpKnob, outputLook, "");
    RatioKnob = makeKnob ("RatioKnob");
    addKnob (*RatioKnob, ratioLook, "");
    DecayKnob = makeKnob ("DecayKnob");
    addKnob (*DecayKnob, decayLook, "");
    intrimKnob = makePopupKnob();
    addKnob (*intrimKnob, trimLook, " dB");
    outtrimKnob = makePopupKnob();
    addKnob (*outtrimKnob, trimLook, " dB");
    drymixKnob = makePopupKnob();
    addKnob (*drymixKnob, mixLook, " %");
    lpKnob = makePopupKnob();
    addKnob (*lpKnob, lowPassLook, " Hz");
    hpKnob = makePopupKnob();
    addKnob (*hpKnob, highPassLook, " Hz");
}

void GuipluginAudioProcessorEditor::addKnob (juce::Slider& knob, juce::LookAndFeel& look, const char* suffix)
{
    addAndMakeVisible (knob);
    knob.setLookAndFeel (&look);
    knob.setTextValueSuffix (suffix);
}

void GuipluginAudioProcessorEditor::setUpPresetButton (RetroCircuitSimpleButton& button,
                                                        const pictures::PictureSpec& picture,
                                                        std::function<void()> onClick)
{
    button.buttonImage = loadPicture (picture);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button.onClick = std::move (onClick);
    addAndMakeVisible (button);
}

void GuipluginAudioProcessorEditor::setUpToggle (Retrotogglebutton& toggle, const pictures::PictureSpec& picture,
                                                  bool restartsModelSwitch)
{
    toggle.buttonImage = loadPicture (picture);
    // Starts on; the attachment made later in attachControls sets it to the parameter's stored
    // value.
    toggle.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (toggle);
    if (restartsModelSwitch)
        toggle.onClick = [this] {
            // 12 is stored only for a click made outside attachControls, so building the
            // attachments never restarts the countdown.
            if (! attachingControls)
                audioProcessor.getModelSwitchCountdown().store (12);
        };
}

void GuipluginAudioProcessorEditor::attachControls()
{
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    auto& state = *audioProcessor.getValueTreeState();

    // The flag is restored when this function returns.
    const juce::ScopedValueSetter<bool> attaching (attachingControls, true);
    for (auto [button, id] : { std::pair<juce::Button*, const char*> { &AGButton, ParameterIds::AGButton },
                               { &powerButton, ParameterIds::powerButton },
                               { &ultraButton, ParameterIds::ultraButton } })
        buttonAttachments.push_back (std::make_unique<ButtonAttachment> (state, id, *button));

    for (auto [knob, id] : { std::pair<juce::Slider*, const char*> { driveKnob.get(), ParameterIds::driveKnob },
                             { DecayKnob.get(), ParameterIds::DecayKnob },
                             { outpKnob.get(), ParameterIds::outPKnob },
                             { RatioKnob.get(), ParameterIds::RatioKnob },
                             { intrimKnob.get(), ParameterIds::intrimKnob },
                             { outtrimKnob.get(), ParameterIds::outtrimKnob },
                             { drymixKnob.get(), ParameterIds::drymixKnob },
                             { lpKnob.get(), ParameterIds::lpKnob },
                             { hpKnob.get(), ParameterIds::hpKnob } })
        sliderAttachments.push_back (std::make_unique<SliderAttachment> (state, id, *knob));
}

// Opened on demand with the options given to the constructor. Each caller checks the result for
// null and then falls back or skips the write.
juce::PropertiesFile* GuipluginAudioProcessorEditor::settings() { return appProperties.getCommonSettings (true); }

double GuipluginAudioProcessorEditor::storedSizeRatio()
{
    auto ratio = defaultSizeRatio;
    if (auto* file = settings())
        ratio = file->getDoubleValue (sizeRatioKey, defaultSizeRatio);
    // An edited settings file must not open a window beyond the size limits,
    // nor one of no size at all.
    if (! std::isfinite (ratio))
        return defaultSizeRatio;
    // A ratio read from the file is held between minimumWidth / designWidth and 1: a stored 5
    // opens at the design size, and not-a-number or infinity opens at the default.
    return juce::jlimit (static_cast<double> (minimumWidth) / designWidth, 1.0, ratio);
}

// The widest window that fits on the display the editor is on, or on the
// main display until the editor is on screen; no limit without a display.
int GuipluginAudioProcessorEditor::maximumWidthOnDisplay() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = getPeer() != nullptr ? displays.getDisplayForRect (getScreenBounds())
                                               : displays.getPrimaryDisplay();
    if (display == nullptr)
        return designWidth;

    const auto room = display->userArea;
    // Takes the least of the design width, the usable display width less the frame allowance, and
    // the width whose proportional height fits the usable height less its allowance. The result
    // never goes below minimumWidth, even on a display too small for it.
    return juce::jmax (minimumWidth, juce::jmin (designWidth,
                                                 room.getWidth() - frameAllowanceWidth,
                                                 (room.getHeight() - frameAllowanceHeight) * designWidth / designHeight));
}

// Limits resizing to the display and opens at the user's size where it fits.
void GuipluginAudioProcessorEditor::fitToDisplay()
{
    const auto heightFor = [] (double ratio) { return juce::roundToInt (ratio * designHeight); };
    const auto maximumWidth = maximumWidthOnDisplay();
    const auto maximumRatio = static_cast<double> (maximumWidth) / designWidth;
    // The height limit follows the width limit's ratio, but never falls under minimumHeight.
    getConstrainer()->setSizeLimits (minimumWidth, minimumHeight, maximumWidth, juce::jmax (minimumHeight, heightFor (maximumRatio)));

    // heldByDisplay is true only during this setSize, and only when the user's ratio would be
    // wider than the display allows. The resized call that setSize makes then keeps the stored
    // larger ratio instead of saving the shrunken one, so the window opens at full size again on a
    // bigger display.
    const juce::ScopedValueSetter<bool> held (heldByDisplay, juce::roundToInt (chosenSizeRatio * designWidth) > maximumWidth);
    const auto ratio = heldByDisplay ? maximumRatio : chosenSizeRatio;
    setSize (juce::roundToInt (ratio * designWidth), heightFor (ratio));
}

// Runs when the editor is added to or removed from a window, so the limits move from the primary
// display to the display the editor is on.
void GuipluginAudioProcessorEditor::parentHierarchyChanged()
{
    fitToDisplay();
}

// Design coordinates; resized keeps these bounds and scales each part by the window ratio with a
// transform.
std::vector<GuipluginAudioProcessorEditor::Placement> GuipluginAudioProcessorEditor::getLayout()
{
    return {
        { driveKnob.get(), { 913, 406, 209, 209 } },
        { outpKnob.get(), { 1223, 404, 235, 220 } },
        { RatioKnob.get(), { 1549, 415, 206, 206 } },
        { DecayKnob.get(), { 1868, 419, 199, 196 } },
        { intrimKnob.get(), { 1866, 51, 75, 75 } },
        { outtrimKnob.get(), { 1979, 51, 75, 75 } },
        { drymixKnob.get(), { 2251, 411, 209, 199 } },
        { lpKnob.get(), { 2281, 51, 75, 75 } },
        { hpKnob.get(), { 2173, 51, 75, 75 } },
        { &gainReductionStrip, { 417, 322, 406, 295 } },
        { &presetBox, { 907, 28, 510, 120 } },
        { &outputMeterLeft, { 53, 41, 256, 58 } },
        { &outputMeterRight, { 53, 81, 256, 58 } },
        { &saveButton, { 1624, 39, 100, 200 } },
        { &deleteButton, { 1716, 39, 100, 200 } },
        { &previousPresetButton, { 1436, 44, 90, 180 } },
        { &nextPresetButton, { 1499, 44, 90, 180 } },
        { &AGButton, { 1137, 231, 99, 101 } },
        { &ultraButton, { 1543, 231, 99, 101 } },
        { &powerButton, { 240, 479, 86, 138 } },
    };
}

void GuipluginAudioProcessorEditor::resized()
{
    // For example, a window half the design width gives a ratio of 0.5, and the drive knob at x
    // 913 then draws at about 456.
    const float ratio = static_cast<float> (getWidth()) / static_cast<float> (designWidth);
    // A size the display forces is not saved as the user's choice.
    if (! heldByDisplay)
    {
        chosenSizeRatio = static_cast<double> (ratio);
        if (auto* file = settings())
            file->setValue (sizeRatioKey, chosenSizeRatio);
    }

    for (const auto& [component, bounds] : getLayout())
    {
        component->setBounds (bounds);
        component->setTransform (juce::AffineTransform::scale (ratio));
    }
}

void GuipluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Takes the picture's design-size area and stretches it to the window at any ratio.
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, designWidth, designHeight);
}

} // namespace vellumor
