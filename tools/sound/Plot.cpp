/*
 * Turns Figure panels into an ImageMagick drawing script (MVG) and converts it to PNG. drawing()
 * places the panels left to right, each panelWidth wide and all panelHeight tall. drawPanel maps
 * data coordinates into a plot rectangle inside fixed pixel margins and draws, in order, the grid,
 * the frame, one polyline per series, the tick labels, the axis labels, the title and the legend.
 * writePng writes the script beside the target path, runs convert through the shell, and deletes
 * the script only when convert succeeds.
 */
#include "Plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vellumor::sound
{

namespace
{
// Pixel margins between a panel's edge and its plot rectangle; they leave room for the tick
// labels, the axis labels and the title.
constexpr double marginLeft = 70, marginRight = 20, marginTop = 60, marginBottom = 55;

// Coordinates are written with one decimal.
std::string number (double v)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", v);
    return text;
}

// Near-zero values print as 0: with xMin -0.05 and xTick 0.25, ceil(-0.2) is -0.0, and %g would
// print that as "-0".
std::string tickLabel (double v)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", std::abs (v) < 1e-12 ? 0.0 : v);
    return text;
}

std::string quoted (const std::string& text) { return "\"" + text + "\""; }
} // namespace

Figure::Figure (int width, int height, std::vector<Panel> p)
    : panelWidth (width), panelHeight (height), panels (std::move (p))
{
}

// left is the panel's x offset in the whole drawing; the vertical layout is the same for every
// panel.
void Figure::drawPanel (std::string& out, const Panel& panel, double left) const
{
    const double x0 = left + marginLeft, x1 = left + panelWidth - marginRight;
    const double y0 = marginTop, y1 = panelHeight - marginBottom;
    // Linear maps from data to pixels; py is flipped because pixel y grows downward, so yMax lands
    // on y0 (the top) and yMin on y1.
    auto px = [&] (double x) { return x0 + (x - panel.xMin) / (panel.xMax - panel.xMin) * (x1 - x0); };
    auto py = [&] (double y) { return y1 - (y - panel.yMin) / (panel.yMax - panel.yMin) * (y1 - y0); };
    std::ostringstream s;

    s << "stroke #dddddd stroke-width 1 fill none\n";
    // Grid lines start at the first multiple of the tick at or above the minimum; the 1e-9 slack
    // keeps a last tick that equals the maximum despite the rounding that builds up while
    // stepping.
    for (double x = std::ceil (panel.xMin / panel.xTick) * panel.xTick; x <= panel.xMax + 1e-9; x += panel.xTick)
        s << "line " << number (px (x)) << "," << number (y0) << " " << number (px (x)) << "," << number (y1) << "\n";
    for (double y = std::ceil (panel.yMin / panel.yTick) * panel.yTick; y <= panel.yMax + 1e-9; y += panel.yTick)
        s << "line " << number (x0) << "," << number (py (y)) << " " << number (x1) << "," << number (py (y)) << "\n";
    s << "stroke black rectangle " << number (x0) << "," << number (y0) << " " << number (x1) << "," << number (y1) << "\n";

    for (const auto& series : panel.series)
    {
        s << "push graphic-context\nstroke " << quoted (series.colour) << " stroke-width " << series.width
          << (series.dashed ? " stroke-dasharray 6,4" : "") << " fill none\npolyline";
        // Points that land on the pixel of the previous one add nothing.
        std::string previous;
        for (std::size_t i = 0; i < series.x.size(); ++i)
        {
            // Points outside the x range are dropped, while y values are clamped to one data unit
            // beyond the range, so an off-scale trace runs just past the frame instead of far off
            // the image.
            if (series.x[i] < panel.xMin || series.x[i] > panel.xMax)
                continue;
            // Rounding to whole pixels is what lets the previous-point check drop duplicates.
            const auto point = std::to_string (int (std::lround (px (series.x[i])))) + ","
                               + std::to_string (int (std::lround (py (std::clamp (series.y[i], panel.yMin - 1.0, panel.yMax + 1.0)))));
            if (point != previous)
                s << " " << point;
            previous = point;
        }
        s << "\npop graphic-context\n";
    }

    s << "stroke none fill black font DejaVu-Sans font-size 12\n";
    for (double x = std::ceil (panel.xMin / panel.xTick) * panel.xTick; x <= panel.xMax + 1e-9; x += panel.xTick)
        s << "text " << number (px (x) - 10) << "," << number (y1 + 16) << " " << quoted (tickLabel (x)) << "\n";
    for (double y = std::ceil (panel.yMin / panel.yTick) * panel.yTick; y <= panel.yMax + 1e-9; y += panel.yTick)
        s << "text " << number (x0 - 40) << "," << number (py (y) + 4) << " " << quoted (tickLabel (y)) << "\n";
    s << "font-size 14 text " << number ((x0 + x1) / 2 - 60) << "," << number (y1 + 40) << " " << quoted (panel.xLabel) << "\n";
    s << "text " << number (x0 - 40) << "," << number (y0 - 10) << " " << quoted (panel.yLabel) << "\n";
    s << "font-size 16 text " << number (x0) << "," << number (y0 - 36) << " " << quoted (panel.title) << "\n";

    // A bottom-left legend stacks upward from 12 px above the bottom edge (with 4 entries the
    // first sits 60 px above it); a top-right legend starts 18 px below the top.
    double legendY = panel.legendBottomLeft ? y1 - 12 - 16.0 * double (panel.legend.size() - 1) : y0 + 18;
    // legendX is the point the swatch and the text are measured back from; at x0 + 200 the swatch
    // starts 10 px inside the left edge.
    const double legendX = panel.legendBottomLeft ? x0 + 200 : x1;
    s << "font-size 12\n";
    for (const auto& [colour, text] : panel.legend)
    {
        s << "stroke " << quoted (colour) << " stroke-width 3 line " << number (legendX - 190) << "," << number (legendY - 4)
          << " " << number (legendX - 165) << "," << number (legendY - 4) << "\n";
        s << "stroke none fill black text " << number (legendX - 158) << "," << number (legendY) << " " << quoted (text) << "\n";
        legendY += 16;
    }
    out += s.str();
}

std::string Figure::drawing() const
{
    // The drawing is one panel high and as wide as all the panels together.
    const int width = panelWidth * int (panels.size());
    std::string out = "viewbox 0 0 " + std::to_string (width) + " " + std::to_string (panelHeight) + "\n";
    out += "fill white rectangle 0,0 " + std::to_string (width) + "," + std::to_string (panelHeight) + "\n";
    for (std::size_t p = 0; p < panels.size(); ++p)
    {
        const double left = double (p) * panelWidth;
        drawPanel (out, panels[p], left);
    }
    return out;
}

bool Figure::writePng (const std::string& path) const
{
    const auto drawingPath = path + ".mvg";
    {
        std::ofstream file (drawingPath);
        file << drawing();
    }
    // Both paths are put in single quotes for the shell; success means convert exited with status
    // 0, and on failure the .mvg file is left in place.
    const auto command = "convert mvg:'" + drawingPath + "' png:'" + path + "'";
    const bool ok = std::system (command.c_str()) == 0;
    if (ok)
        std::remove (drawingPath.c_str());
    return ok;
}

} // namespace vellumor::sound
