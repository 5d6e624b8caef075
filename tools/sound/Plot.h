#pragma once

// Line plots drawn as ImageMagick vector graphics and converted to PNG.

#include <string>
#include <vector>

namespace vellumor::sound
{

struct Series
{
    std::vector<double> x, y;
    std::string colour = "#1f77b4";
    double width = 1.5;
    bool dashed = false;
};

struct Panel
{
    std::string title, xLabel, yLabel;
    double xMin = 0.0, xMax = 1.0, yMin = 0.0, yMax = 1.0;
    double xTick = 0.1, yTick = 0.1;
    std::vector<Series> series;
    std::vector<std::pair<std::string, std::string>> legend; // colour, text
    bool legendBottomLeft = false; // else top right
};

class Figure
{
public:
    // Panels side by side in one row.
    Figure (int panelWidth, int panelHeight, std::vector<Panel> panels);

    // Writes the PNG through ImageMagick's convert; false when that fails.
    bool writePng (const std::string& path) const;

private:
    std::string drawing() const;
    void drawPanel (std::string& out, const Panel& panel, double left) const;

    int panelWidth, panelHeight;
    std::vector<Panel> panels;
};

} // namespace vellumor::sound
