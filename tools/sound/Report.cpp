/*
 * Measures each calibrated model against its reference and writes the model report, a Markdown
 * table, a summary line and PNG figures. evaluateModel loads a network's text and fills a
 * ModelRecord with static comparisons at four frequencies, timing, distortion at three levels, a
 * noise burst and the standard step. writeReport puts one table row per record, then the summary
 * of worst cases and a two-panel figure. writeReferencePlots looks records up by
 * Setting::textNumber() - 1, so it needs records to hold the settings in text-number order.
 */
#include "Report.h"

#include "Plot.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace vellumor::sound
{

namespace
{

// One colour per control step, indexed by the decay step or the ratio step, so each colour stands
// for the same position in every plot.
const char* const decayColours[stepsPerControl] = { "#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b" };

// pattern has to take exactly one double.
std::string format (const char* pattern, double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), pattern, value);
    return text;
}

// Times under 10 ms get two decimals: 0.0005 s gives "0.50", 0.15 s gives "150.0".
std::string milliseconds (double seconds) { return format (seconds < 0.01 ? "%.2f" : "%.1f", seconds * 1e3); }

std::string panelAttackLabel (int ratio)
{
    const double t = panelAttackSeconds[std::size_t (ratio)];
    // 50e-6 gives "50 µs", 0.01 gives "10 ms".
    return t < 1e-3 ? format ("%.0f µs", t * 1e6) : format ("%.0f ms", t * 1e3);
}

std::string panelReleaseLabel (int decay)
{
    // AUTO is returned before indexing, because panelReleaseSeconds has no entry for the AUTO
    // step.
    return decay == autoReleaseStep ? "AUTO" : format ("%.0f ms", panelReleaseSeconds[std::size_t (decay)] * 1e3);
}

// Measures distance from the design curve itself, not from the reference: the largest absolute gap
// over the compared levels.
double largestDeviationFromCurve (const StaticComparison& c)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < c.levelsDb.size(); ++i)
        largest = std::max (largest, std::abs (c.modelDb[i] - staticGainDb (c.levelsDb[i])));
    return largest;
}

Series traceSeries (const StepResponse& step, const std::string& colour, double offset)
{
    Series s;
    s.colour = colour;
    s.width = 1.0;
    // Takes every 22nd sample, about 0.25 ms apart at 88.2 kHz, and puts time zero at the step up;
    // samples more than 50 ms before it are dropped, and offset shifts the whole trace.
    for (std::size_t i = 0; i < step.gainDb.size(); i += 22)
    {
        const double t = double (i) / designSampleRate - step.stepUpTime;
        if (t >= -0.05)
        {
            s.x.push_back (t + offset);
            s.y.push_back (step.gainDb[i]);
        }
    }
    return s;
}

Series curveSeries (const std::vector<double>& x, const std::vector<double>& y, const std::string& colour, double width)
{
    Series s;
    s.x = x;
    s.y = y;
    s.colour = colour;
    s.width = width;
    return s;
}

Series nominalCurve()
{
    Series s;
    // 133 points from -60 to +6 dB in 0.5 dB steps, drawn black and dashed.
    for (double level = -60.0; level <= 6.0; level += 0.5)
    {
        s.x.push_back (level);
        s.y.push_back (staticGainDb (level));
    }
    s.colour = "black";
    s.dashed = true;
    return s;
}

void writeFigure (const Figure& figure, const std::string& path)
{
    if (! figure.writePng (path))
        throw std::runtime_error ("could not draw " + path + " (ImageMagick's convert is needed)");
}

void writeSummary (std::ofstream& out, const std::vector<ModelRecord>& records)
{
    // Each value is the worst case over all records; errors are relative, so a measured release of
    // 0.1015 s against 0.1 s counts as 1.5 %.
    double at1k = 0, at100 = 0, at10k = 0, attackError = 0, releaseError = 0, thd = 0, dc = 0, gain = 0, fastest = 0;
    for (const auto& r : records)
    {
        at1k = std::max (at1k, r.at1k.largestDifferenceDb);
        at100 = std::max (at100, r.at100.largestDifferenceDb);
        at10k = std::max (at10k, r.at10k.largestDifferenceDb);
        // Only reachable attacks are checked against the panel; the ratio-0 attack is reported as
        // its largest measured time instead.
        if (r.setting.hasReachableAttack())
            attackError = std::max (attackError, std::abs (r.timing.attackSeconds / r.setting.panelAttack() - 1.0));
        if (r.setting.ratio == 0)
            fastest = std::max (fastest, r.timing.attackSeconds);
        // AUTO has no single release time, so it is left out of the release error.
        if (! r.setting.isAutoRelease())
            releaseError = std::max (releaseError, std::abs (r.timing.releaseSeconds / r.setting.nominalRelease() - 1.0));
        thd = std::max (thd, r.largestThd);
        dc = std::max (dc, r.largestDc);
        gain = std::max (gain, r.noise.largestGain);
    }
    out << "\nOver all 36: static difference from the reference at most " << format ("%.3f", at1k) << " dB at 1 kHz, "
        << format ("%.3f", at100) << " dB at 100 Hz, " << format ("%.3f", at10k) << " dB at 10 kHz; attacks of 10 ms and "
        << "slower within " << format ("%.1f", attackError * 100.0) << " % of the panel, the 50 µs attack at most "
        << milliseconds (fastest) << " ms; fixed releases within " << format ("%.1f", releaseError * 100.0)
        << " %; THD at most " << format ("%.4f", thd * 100.0) << " %, DC at most " << format ("%.1e", dc)
        << ", sample gain at most " << format ("%.4f", gain) << ".\n";
}

} // namespace

ModelRecord evaluateModel (const Setting& setting, const ReferenceDesign& reference, const NetworkDesign& network)
{
    // Aggregate initialization in field order; largestThd and largestDc start at 0 so the max
    // updates below work.
    ModelRecord record { setting, reference, network, {}, {}, {}, {}, {}, 0.0, 0.0, {}, {} };
    // model stays in scope for the rest of the function, through every use of run.
    auto model = loadModel (network.text);
    const auto run = modelRunner (*model);
    const auto referenceRun = referenceRunner (reference);
    record.at1k = compareStaticCurves (run, referenceRun, 1000.0);
    record.at100 = compareStaticCurves (run, referenceRun, 100.0);
    record.at10k = compareStaticCurves (run, referenceRun, 10000.0);
    record.at50 = compareStaticCurves (run, referenceRun, 50.0);
    record.timing = measureTiming (run, setting.isAutoRelease());
    // THD and DC keep the worst value over the three levels, DC by magnitude.
    for (double level : { -10.0, 0.0, 6.0 })
    {
        const auto d = measureDistortion (run, level);
        record.largestThd = std::max (record.largestThd, d.thd);
        record.largestDc = std::max (record.largestDc, std::abs (d.dc));
    }
    record.noise = runNoiseBurst (run, setting.isAutoRelease());
    record.step = measureStepResponse (run, standardHoldSeconds);
    return record;
}

void writeReport (const std::vector<ModelRecord>& records, const std::string& directory)
{
    std::ofstream out (directory + "/model-report.md");
    out << "# The 36 models, measured\n\n"
           "Regenerated by `vellumor_model_builder` (see ../README.md) from the texts it writes. Every model runs "
           "through `LstmModel` at 88.2 kHz. Static columns: largest difference from the reference compressor's "
           "settled gain, over sines from -60 to +6 dBFS in 3 dB steps; \"vs curve\" columns: the largest distance "
           "from the design curve at 100 Hz and at 50 Hz (the low-frequency limit, which the reference shares). Times: to 63 % of the gain change in dB, 1 ms windows, 1 kHz sine "
           "stepping -30 -> -10 -> -30 dBFS; AUTO shows the release after the standard 0.5 s step, after a 50 ms burst "
           "and after a 2 s passage. tau: the time constants the model runs with after calibration (and the reference's).\n\n";
    out << "| Text | Attack | Release | tau a / tau r (ms) | reference tau (ms) | 1 kHz (dB) | 100 Hz (dB) | 10 kHz (dB) | 100 Hz vs curve (dB) | 50 Hz vs curve (dB) "
           "| Attack (ms) | Release (ms) | THD max (%) | DC max | Gain max |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& r : records)
    {
        const auto& t = r.timing;
        std::string release = milliseconds (t.releaseSeconds);
        if (r.setting.isAutoRelease())
            release += " (burst " + milliseconds (t.burstReleaseSeconds) + ", passage " + milliseconds (t.passageReleaseSeconds) + ")";
        out << "| " << r.setting.fileName() << " | " << panelAttackLabel (r.setting.ratio) << " | "
            << panelReleaseLabel (r.setting.decay) << " | " << format ("%.4g", r.network.ballistics.attackSeconds * 1e3)
            << " / " << format ("%.4g", r.network.ballistics.releaseSeconds * 1e3) << " | "
            << format ("%.4g", r.reference.ballistics.attackSeconds * 1e3) << " / "
            << format ("%.4g", r.reference.ballistics.releaseSeconds * 1e3) << " | "
            << format ("%.3f", r.at1k.largestDifferenceDb) << " | " << format ("%.3f", r.at100.largestDifferenceDb) << " | "
            << format ("%.3f", r.at10k.largestDifferenceDb) << " | " << format ("%.2f", largestDeviationFromCurve (r.at100))
            << " | " << format ("%.2f", largestDeviationFromCurve (r.at50))
            << " | " << milliseconds (t.attackSeconds) << " | " << release << " | " << format ("%.4f", r.largestThd * 100.0)
            << " | " << format ("%.1e", r.largestDc) << " | " << format ("%.4f", r.noise.largestGain) << " |\n";
    }

    writeSummary (out, records);

    // Panel fields in order: title, axis labels, x from -60 to 6, y from -22 to 1, ticks every 6
    // dB and 2 dB.
    Panel curves { "Static curves of the 36 models", "sine peak (dBFS)", "gain change (dB)", -60, 6, -22, 1, 6, 2, {}, {} };
    // The design curve goes in first so the model curves are drawn over it.
    curves.series.push_back (nominalCurve());
    for (const auto& r : records)
    {
        // For each model the 100 Hz curve comes before the 1 kHz one, so the 1 kHz line lies on
        // top.
        curves.series.push_back (curveSeries (r.at100.levelsDb, r.at100.modelDb, "#ff7f0e", 1.0));
        curves.series.push_back (curveSeries (r.at1k.levelsDb, r.at1k.modelDb, "#1f77b4", 1.0));
    }
    curves.legend = { { "black", "design curve" }, { "#1f77b4", "models, 1 kHz" }, { "#ff7f0e", "models, 100 Hz" } };
    curves.legendBottomLeft = true;

    Panel steps { "Step responses of the 36 models", "time after the step up (s)", "gain, 1 ms windows (dB)", -0.05, 1.5,
                  -8, 0.5, 0.25, 1, {}, {} };
    for (const auto& r : records)
        steps.series.push_back (traceSeries (r.step, decayColours[r.setting.decay], 0.0));
    for (int d = 0; d < stepsPerControl; ++d)
        steps.legend.push_back ({ decayColours[d], "release " + panelReleaseLabel (d) });
    // Two 760 px panels side by side give a 1520 by 540 image; writeFigure throws if convert
    // fails.
    writeFigure (Figure (760, 540, { curves, steps }), directory + "/model-report.png");
}

void writeReferencePlots (const std::vector<ModelRecord>& records, const std::string& directory)
{
    // Static curve of the slowest attack with the fastest release: the setting
    // that reads low frequencies worst.
    const auto& slowest = records[std::size_t (Setting { 5, 0 }.textNumber() - 1)];
    const auto referenceRun = referenceRunner (slowest.reference);
    const auto levels = staticCurveLevelsDb();
    Panel curve { "Reference: static curve", "sine peak (dBFS)", "gain change (dB)", -60, 6, -22, 1, 6, 2, {}, {} };
    curve.series.push_back (nominalCurve());
    const std::pair<double, const char*> frequencies[] = { { 1000.0, "#1f77b4" }, { 100.0, "#ff7f0e" }, { 50.0, "#d62728" } };
    for (const auto& [frequency, colour] : frequencies)
        curve.series.push_back (curveSeries (levels, measureStaticGains (referenceRun, frequency, levels), colour, 1.5));
    curve.legend = { { "black", "design curve" },
                     { "#1f77b4", "1 kHz (any setting)" },
                     { "#ff7f0e", "100 Hz, 100 ms / 50 ms" },
                     { "#d62728", "50 Hz, 100 ms / 50 ms" } };
    curve.legendBottomLeft = true;

    Panel attacks { "Reference: attack (release 100 ms)", "time after the step up (s)", "gain, 1 ms windows (dB)", -0.01,
                    0.3, -8, 0.5, 0.05, 1, {}, {} };
    for (int ratio = 0; ratio < stepsPerControl; ++ratio)
    {
        // Setting {ratio, 1} keeps the release at 100 ms: index 6 * ratio + 1.
        const auto& r = records[std::size_t (Setting { ratio, 1 }.textNumber() - 1)];
        attacks.series.push_back (traceSeries (measureStepResponse (referenceRunner (r.reference), standardHoldSeconds),
                                               decayColours[ratio], 0.0));
        attacks.legend.push_back ({ decayColours[ratio], "attack " + panelAttackLabel (ratio) });
    }

    Panel releases { "Reference: release (attack 10 ms)", "time after the step down (s)", "gain, 1 ms windows (dB)", -0.05,
                     2.0, -8, 0.5, 0.25, 1, {}, {} };
    for (int decay = 0; decay < stepsPerControl; ++decay)
    {
        // Setting {2, decay} keeps the attack at 10 ms.
        const auto& r = records[std::size_t (Setting { 2, decay }.textNumber() - 1)];
        const auto run = referenceRunner (r.reference);
        // AUTO is held loud for the 2 s passage instead of the standard 0.5 s.
        const double hold = decay == autoReleaseStep ? autoPassageSeconds : standardHoldSeconds;
        const auto step = measureStepResponse (run, hold, 2.5);
        // The offset subtracts the loud time, so zero on the time axis is the step down.
        releases.series.push_back (traceSeries (step, decayColours[decay], -(step.stepDownTime - step.stepUpTime)));
        if (decay == autoReleaseStep)
        {
            // AUTO also gets the 50 ms burst, drawn dashed, so both release behaviours show side
            // by side.
            const auto burst = measureStepResponse (run, autoBurstSeconds, 2.5);
            auto s = traceSeries (burst, decayColours[decay], -(burst.stepDownTime - burst.stepUpTime));
            s.dashed = true;
            releases.series.push_back (s);
        }
        releases.legend.push_back ({ decayColours[decay], decay == autoReleaseStep ? "AUTO: 2 s / 50 ms (dashed)"
                                                                                   : "release " + panelReleaseLabel (decay) });
    }
    // One panel gives a 620 by 480 image; the step responses, with two panels, are 1240 by 480.
    writeFigure (Figure (620, 480, { curve }), directory + "/reference-static-curve.png");
    writeFigure (Figure (620, 480, { attacks, releases }), directory + "/reference-step-responses.png");
}

} // namespace vellumor::sound
