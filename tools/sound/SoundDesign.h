#pragma once

// The compressor that every model implements: its constants, the panel's
// times and the static curve. Shared by the reference compressor, the model
// builder and the tests.

#include <array>
#include <cmath>
#include <string>

namespace vellumor::sound
{

// The models run on the 2x-oversampled stream of 44.1 kHz sessions.
constexpr double designSampleRate = 88200.0;

// Static curve: threshold as a sine's peak level, ratio, soft knee width.
constexpr double thresholdDb = -20.0;
constexpr double compressionRatio = 4.0;
constexpr double kneeWidthDb = 6.0;

// The peak catcher holds each peak and lets it fall toward the rectified
// input with this time constant: long enough that the envelope of a 50 Hz tone sags little between its
// peaks, short against the shortest release, which is calibrated with it.
constexpr double peakDecaySeconds = 0.02;

constexpr int stepsPerControl = 6;
constexpr int settingCount = stepsPerControl * stepsPerControl;

// What the panel promises: "Ratio" is the ATTACK control, "Decay Time" the RELEASE control.
constexpr std::array<double, stepsPerControl> panelAttackSeconds { 50e-6, 500e-6, 10e-3, 50e-3, 75e-3, 100e-3 };
constexpr std::array<double, stepsPerControl - 1> panelReleaseSeconds { 0.05, 0.1, 0.2, 0.3, 0.4 };
constexpr int autoReleaseStep = 5;

// AUTO release: a slow envelope measures how long the programme has been loud;
// the main envelope releases fast down to a fixed fraction of it and slowly below.
constexpr double autoFastReleaseSeconds = 0.15;
constexpr double autoSlowAttackSeconds = 0.3;
constexpr double autoSlowReleaseSeconds = 1.5;
constexpr double autoHoldFraction = 0.7;

// The two fastest attacks cannot be reached on a 1 kHz sine measured over
// 1 ms windows; they are held to this bound instead (see README).
constexpr double fastAttackBoundSeconds = 0.5e-3;

// Gain change in dB for a sine whose envelope reads levelDb (peak, dBFS).
inline double staticGainDb (double levelDb)
{
    const double overshoot = levelDb - thresholdDb;
    const double slope = 1.0 / compressionRatio - 1.0;
    if (2.0 * overshoot <= -kneeWidthDb)
        return 0.0;
    if (2.0 * overshoot >= kneeWidthDb)
        return slope * overshoot;
    const double intoKnee = overshoot + kneeWidthDb / 2.0;
    return slope * intoKnee * intoKnee / (2.0 * kneeWidthDb);
}

inline double decibelsToGain (double db) { return std::pow (10.0, db / 20.0); }
inline double gainToDecibels (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -200.0; }

// Per-sample coefficient of a one-pole smoother with time constant seconds.
inline double onePoleCoefficient (double seconds) { return 1.0 - std::exp (-1.0 / (seconds * designSampleRate)); }

// Time constants an envelope actually runs with (after calibration).
struct Ballistics
{
    double attackSeconds = 0.01;
    double releaseSeconds = 0.1; // the fast release when autoRelease is set
    bool autoRelease = false;
};

// One position of the two stepped controls.
struct Setting
{
    int ratio = 0; // the ATTACK control
    int decay = 0; // the RELEASE control

    static Setting fromTextNumber (int n) { return { (n - 1) / stepsPerControl, (n - 1) % stepsPerControl }; }
    int textNumber() const { return stepsPerControl * ratio + decay + 1; }
    bool isAutoRelease() const { return decay == autoReleaseStep; }
    bool hasReachableAttack() const { return panelAttackSeconds[static_cast<std::size_t> (ratio)] > fastAttackBoundSeconds; }

    double panelAttack() const { return panelAttackSeconds[static_cast<std::size_t> (ratio)]; }
    // AUTO has no single release time; its fast release is the nominal one.
    double nominalRelease() const
    {
        return isAutoRelease() ? autoFastReleaseSeconds : panelReleaseSeconds[static_cast<std::size_t> (decay)];
    }
    Ballistics nominalBallistics() const { return { panelAttack(), nominalRelease(), isAutoRelease() }; }

    std::string fileName() const
    {
        const int n = textNumber();
        return std::string ("model-") + (n < 10 ? "0" : "") + std::to_string (n) + "-ratio" + std::to_string (ratio)
               + "-decay" + std::to_string (decay) + ".json";
    }
};

} // namespace vellumor::sound
