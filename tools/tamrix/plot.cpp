/*
 * Draws flights as one SVG text: a column of panels over a shared time axis, each panel with its
 * own value scale. The time range is settled first, since the mapping from time to x depends on
 * it. Each panel then finds the range of its values, rounds it out to whole tick steps, and draws
 * its frame, grid, event marks and curves in that order, so that the curves lie on top. Colour
 * tells the series apart and the dash pattern tells the flights apart.
 */
#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr double kWidth = 1000;
constexpr double kLeft = 90, kRight = 30;
constexpr double kTop = 96;           // title and legend above the panels
constexpr double kPanelHeight = 132;
constexpr double kPanelGap = 34;
constexpr double kBottom = 40;

// One curve of a panel; value picks its figure out of a sample. The name and colour go into the
// SVG without passing through escape, so they must hold no markup characters.
struct Series {
    const char* name;
    const char* colour;
    std::function<double(const Sample&)> value;
};

struct Panel {
    const char* title;  // with its unit
    std::vector<Series> series;
    double floor;  // the lowest value the axis must show (NAN: none)
};

// Makes text fit for SVG content and for quoted attributes. It goes through the input once and
// writes to a separate string, so the & of an inserted entity is not escaped again.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// A step of 1, 2 or 5 times a power of ten that gives about `count` ticks.
double niceStep(double span, int count) {
    // The span must be above 0, or the logarithm has no finite result. For a span of 870 and a
    // count of 4, raw is 217.5 and power 100; 100 and 200 are too small, so the step is 500.
    // Rounding up like this gives fewer ticks rather than crowded ones.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

std::string tickLabel(double v, double step) {
    char text[32];
    // The decimals follow the step, not the value, so the labels of one axis match: a step of 0.5
    // gives "0.5" and "1.0". Zero is the exception and is written as plain "0".
    if (step >= 1 || v == 0) std::snprintf(text, sizeof text, "%.0f", v);
    else if (step >= 0.1) std::snprintf(text, sizeof text, "%.1f", v);
    else std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

std::string plotSvg(const std::vector<Flight>& flights) {
    const std::vector<Panel> panels = {
        {"Altitude (ft)", {{"altitude", "#555555", [](const Sample& s) { return s.altitude; }}}, 0},
        {"Engine output (%)", {{"engine output", "#c0392b", [](const Sample& s) { return s.engineOutput; }}}, 0},
        {"Fuel mixture and mixture error (0-10 scale)",
         {{"fuel mixture", "#2471a3", [](const Sample& s) { return s.fuelMixture; }},
          {"mixture error", "#d68910", [](const Sample& s) { return s.mixtureError; }}},
         0},
        {"Engine damage (%)", {{"engine damage", "#7d3c98", [](const Sample& s) { return s.damage; }}}, 0},
        {"Outside temperature (\u00b0C)", {{"temperature", "#117a65", [](const Sample& s) { return s.temperature; }}},
         NAN},
        {"Outside pressure (mmHg)", {{"pressure", "#1f618d", [](const Sample& s) { return s.pressure; }}}, NAN},
    };

    // Starting at 1 keeps the division in x and the step of the time axis sound when there are no
    // samples. The last sample stands for the end of its flight, so samples must be in time order.
    double tEnd = 1;
    for (const Flight& f : flights) {
        if (!f.samples.empty()) tEnd = std::max(tEnd, f.samples.back().time);
    }
    const double plotWidth = kWidth - kLeft - kRight;
    // The last panel has no gap below it, hence one gap is taken off: six panels give 96 + 6 * 166
    // - 34 + 40 = 1098.
    const double height = kTop + panels.size() * (kPanelHeight + kPanelGap) - kPanelGap + kBottom;
    const auto x = [&](double t) { return kLeft + t / tEnd * plotWidth; };

    std::string svg;
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth) + "\" height=\"" + num(height) +
           "\" viewBox=\"0 0 " + num(kWidth) + " " + num(height) +
           "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + num(kLeft) + "\" y=\"28\" font-size=\"18\" font-weight=\"bold\">Tamrix flight: what the pilot sees</text>\n";

    // Legend: one entry per settings file (line style).
    const char* dashes[] = {"", "8,5"};
    double legendY = 54;
    // The limit of 2 is the length of dashes; the loop that draws the curves has the same limit,
    // and the three must change together.
    for (std::size_t i = 0; i < flights.size() && i < 2; ++i) {
        const double ly = legendY + 18 * static_cast<double>(i);
        svg += "<line x1=\"" + num(kLeft) + "\" y1=\"" + num(ly - 4) + "\" x2=\"" + num(kLeft + 40) + "\" y2=\"" +
               num(ly - 4) + "\" stroke=\"#222\" stroke-width=\"2.5\"" +
               (dashes[i][0] ? std::string(" stroke-dasharray=\"") + dashes[i] + "\"" : std::string()) + "/>\n";
        char text[64];
        std::snprintf(text, sizeof text, " (engine type %u)", flights[i].engineType);
        svg += "<text x=\"" + num(kLeft + 48) + "\" y=\"" + num(ly) + "\">" + escape(flights[i].settings) + text +
               "</text>\n";
    }

    for (std::size_t p = 0; p < panels.size(); ++p) {
        const Panel& panel = panels[p];
        const double top = kTop + p * (kPanelHeight + kPanelGap);
        const double bottom = top + kPanelHeight;

        // The range is taken over the flights together, so their curves share one scale and can be
        // compared. The infinities give way to the first finite value; if there is none, lo stays
        // infinite and the range becomes 0 to 0.
        double lo = INFINITY, hi = -INFINITY;
        for (const Flight& f : flights) {
            for (const Sample& s : f.samples) {
                for (const Series& series : panel.series) {
                    const double v = series.value(s);
                    if (!std::isfinite(v)) continue;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
        }
        if (!std::isfinite(lo)) lo = hi = 0;
        // The floor can only lower the range: altitudes of 3000 to 5000 are drawn from 0, while a
        // value below the floor stays in view.
        if (!std::isnan(panel.floor)) lo = std::min(lo, panel.floor);
        // A flat curve would leave a span of 0, which niceStep and the division in y cannot take.
        // A steady 760 is drawn on a range that starts as 760 to 761.
        if (hi - lo < 1e-9) hi = lo + 1;
        const double step = niceStep(hi - lo, 4);
        // Rounds both ends outwards so that the frame's edges fall on ticks. For 743 to 760 the
        // step is 5 and the range becomes 740 to 760.
        lo = std::floor(lo / step) * step;
        hi = std::ceil(hi / step) * step;
        // SVG's y grows downwards, so larger values are subtracted from the bottom edge: lo lands
        // on bottom and hi on top.
        const auto y = [&](double v) { return bottom - (v - lo) / (hi - lo) * kPanelHeight; };

        // Title, with the series of this panel as a legend where it has several.
        svg += "<text x=\"" + num(kLeft) + "\" y=\"" + num(top - 8) + "\" font-weight=\"bold\">" + escape(panel.title) +
               "</text>\n";
        double legendX = kLeft + 360;
        if (panel.series.size() > 1) {
            for (const Series& series : panel.series) {
                svg += "<line x1=\"" + num(legendX) + "\" y1=\"" + num(top - 12) + "\" x2=\"" + num(legendX + 28) +
                       "\" y2=\"" + num(top - 12) + "\" stroke=\"" + series.colour + "\" stroke-width=\"3\"/>\n";
                svg += "<text x=\"" + num(legendX + 34) + "\" y=\"" + num(top - 8) + "\">" + series.name + "</text>\n";
                legendX += 150;
            }
        }
        svg += "<rect x=\"" + num(kLeft) + "\" y=\"" + num(top) + "\" width=\"" + num(plotWidth) + "\" height=\"" +
               num(kPanelHeight) + "\" fill=\"#fafafa\" stroke=\"#888\"/>\n";
        // Adding the step repeatedly gathers rounding error; the half step of slack keeps the tick
        // at hi from being lost to it.
        for (double v = lo; v <= hi + step / 2; v += step) {
            svg += "<line x1=\"" + num(kLeft) + "\" y1=\"" + num(y(v)) + "\" x2=\"" + num(kLeft + plotWidth) +
                   "\" y2=\"" + num(y(v)) + "\" stroke=\"#e2e2e2\"/>\n";
            svg += "<text x=\"" + num(kLeft - 6) + "\" y=\"" + num(y(v) + 4) + "\" text-anchor=\"end\">" +
                   tickLabel(v, step) + "</text>\n";
        }
        const double tStep = niceStep(tEnd, 10);
        for (double t = 0; t <= tEnd + tStep / 2; t += tStep) {
            svg += "<line x1=\"" + num(x(t)) + "\" y1=\"" + num(top) + "\" x2=\"" + num(x(t)) + "\" y2=\"" +
                   num(bottom) + "\" stroke=\"#e2e2e2\"/>\n";
            svg += "<text x=\"" + num(x(t)) + "\" y=\"" + num(bottom + 14) + "\" text-anchor=\"middle\" fill=\"#444\">" +
                   tickLabel(t, tStep) + "</text>\n";
        }
        // The profile's events, marked in every panel and named in the first.
        if (!flights.empty()) {
            int labelRow = 0;
            // The first flight's marks serve for both, which holds because the two fly the same
            // profile.
            for (const FlightMark& mark : flights.front().marks) {
                svg += "<line x1=\"" + num(x(mark.time)) + "\" y1=\"" + num(top) + "\" x2=\"" + num(x(mark.time)) +
                       "\" y2=\"" + num(bottom) + "\" stroke=\"#999\" stroke-dasharray=\"2,3\"/>\n";
                if (p == 0) {
                    // Near the right edge the label runs leftwards.
                    const bool leftwards = x(mark.time) > kLeft + plotWidth * 0.85;
                    // The labels take turns on three rows, 13 units apart, so that events close in
                    // time do not print over each other; the fourth label is back on the first
                    // row.
                    svg += "<text x=\"" + num(x(mark.time) + (leftwards ? -3 : 3)) + "\" y=\"" +
                           num(top + 13 + 13 * (labelRow % 3)) + "\" font-size=\"10.5\" fill=\"#333\"" +
                           (leftwards ? " text-anchor=\"end\"" : "") + ">" + escape(mark.label) + "</text>\n";
                    ++labelRow;
                }
            }
        }
        for (std::size_t f = 0; f < flights.size() && f < 2; ++f) {
            for (const Series& series : panel.series) {
                std::string points;
                for (const Sample& s : flights[f].samples) {
                    const double v = series.value(s);
                    // A value that is not finite has no place in a point list. Leaving it out
                    // joins the samples on either side with a straight line, so a gap in the data
                    // does not show as a break.
                    if (!std::isfinite(v)) continue;
                    points += num(x(s.time)) + "," + num(y(v)) + " ";
                }
                svg += "<polyline fill=\"none\" stroke=\"" + std::string(series.colour) +
                       "\" stroke-width=\"2\" stroke-linejoin=\"round\"" +
                       (dashes[f][0] ? std::string(" stroke-dasharray=\"") + dashes[f] + "\"" : std::string()) +
                       " points=\"" + points + "\"/>\n";
            }
        }
    }
    svg += "<text x=\"" + num(kLeft + plotWidth / 2) + "\" y=\"" + num(height - 10) +
           "\" text-anchor=\"middle\" font-weight=\"bold\">host time (s)</text>\n";
    svg += "</svg>\n";
    return svg;
}
