#pragma once

// The editor's embedded pictures: file name, pixel size, number of frames
// stacked from top to bottom, and whether the picture carries an alpha
// channel. Shared by the plug-in, its tests and the artwork generator, so
// the three can never disagree about a picture's layout.
namespace vellumor::pictures
{

struct PictureSpec
{
    const char* fileName;
    int width;
    int height;
    int frames;
    bool hasAlpha;

    constexpr int frameHeight() const noexcept { return height / frames; }
};

inline constexpr PictureSpec background { "background.png", 2646, 850, 1, false };
inline constexpr PictureSpec gainReductionStrip { "gain_reduction_strip.png", 406, 17700, 60, true };
inline constexpr PictureSpec autoGainToggle { "autogain_toggle.png", 99, 202, 2, true };
inline constexpr PictureSpec ultraToggle { "ultra_toggle.png", 99, 202, 2, true };
inline constexpr PictureSpec powerSwitch { "power_switch.png", 86, 290, 2, true };
inline constexpr PictureSpec saveIcon { "save_icon.png", 60, 120, 2, true };
inline constexpr PictureSpec deleteIcon { "delete_icon.png", 60, 120, 2, true };
inline constexpr PictureSpec previousIcon { "previous_icon.png", 60, 120, 2, true };
inline constexpr PictureSpec nextIcon { "next_icon.png", 60, 120, 2, true };
inline constexpr PictureSpec driveKnob { "drive_knob.png", 209, 12540, 60, true };
inline constexpr PictureSpec outputKnob { "output_knob.png", 235, 13200, 60, true };
inline constexpr PictureSpec ratioKnob { "ratio_knob.png", 206, 1236, 6, true };
inline constexpr PictureSpec decayKnob { "decay_knob.png", 199, 1176, 6, true };
inline constexpr PictureSpec mixKnob { "mix_knob.png", 209, 11940, 60, true };
inline constexpr PictureSpec trimKnob { "trim_knob.png", 64, 8320, 130, true };
inline constexpr PictureSpec lowPassKnob { "low_pass_knob.png", 64, 3840, 60, true };
inline constexpr PictureSpec highPassKnob { "high_pass_knob.png", 64, 3840, 60, true };
inline constexpr PictureSpec meterStrip { "meter_strip.png", 128, 1102, 38, true };

inline constexpr PictureSpec all[] {
    background, gainReductionStrip, autoGainToggle, ultraToggle, powerSwitch,
    saveIcon, deleteIcon, previousIcon, nextIcon,
    driveKnob, outputKnob, ratioKnob, decayKnob, mixKnob,
    trimKnob, lowPassKnob, highPassKnob, meterStrip
};

// The display face of the preset box and its menus.
inline constexpr const char* presetFontFileName = "Manrope-SemiBold.ttf";

} // namespace vellumor::pictures
