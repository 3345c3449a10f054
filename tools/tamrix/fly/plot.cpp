#include "fly/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "svg_text.h"

namespace {

constexpr double kWidth = 1000;
constexpr double kLeft = 90, kRight = 30;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kLegendTop = 54;     // the first legend line, under the title
constexpr double kLegendLine = 18;
constexpr double kPanelHeight = 132;
constexpr double kPanelGap = 34;
constexpr double kBottom = 40;
// Between a panel's border and the ends of its range, so that a value at
// either end is drawn inside the panel, not on its border.
constexpr double kInset = 7;
constexpr double kLabelFont = 10.5;
constexpr double kLabelRow = 13;
constexpr double kLabelCharWidth = 6.4;  // about, at kLabelFont
constexpr int kMostLabelRows = 8;        // labels beyond them go unnamed; their marks stay

const char* const kDashes[] = {"", "8,5"};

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

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// A step of 1, 2 or 5 times a power of ten that gives about `count` ticks.
double niceStep(double span, int count) {
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

std::string tickLabel(double v, double step) {
    char text[32];
    if (step >= 1 || v == 0) std::snprintf(text, sizeof text, "%.0f", v);
    else if (step >= 0.1) std::snprintf(text, sizeof text, "%.1f", v);
    else std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// A value axis: the range widened to whole ticks.
struct Axis {
    double lo, hi, step;
};

Axis valueAxis(double lo, double hi) {
    if (!std::isfinite(lo)) lo = hi = 0;
    if (hi - lo < 1e-9) hi = lo + 1;
    const double step = niceStep(hi - lo, 4);
    return Axis{std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

// A panel of the plot: its box, the value axis upwards and the x axis
// (time, or a value) to the right.
struct Box {
    double top;
    Axis y, x;
    double bottom() const { return top + kPanelHeight; }
    double yOf(double v) const { return bottom() - kInset - (v - y.lo) / (y.hi - y.lo) * (kPanelHeight - 2 * kInset); }
    double xOf(double v) const { return kLeft + (v - x.lo) / (x.hi - x.lo) * kPlotWidth; }
};

std::string svgStart(double height, const std::string& title) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth) + "\" height=\"" + num(height) +
           "\" viewBox=\"0 0 " + num(kWidth) + " " + num(height) +
           "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"12\">\n"
           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n<text x=\"" +
           num(kLeft) + "\" y=\"28\" font-size=\"18\" font-weight=\"bold\">" + escape(title) + "</text>\n";
}

std::string svgEnd(double height, const char* xTitle) {
    return "<text x=\"" + num(kLeft + kPlotWidth / 2) + "\" y=\"" + num(height - 10) +
           "\" text-anchor=\"middle\" font-weight=\"bold\">" + xTitle + "</text>\n</svg>\n";
}

std::string line(double x1, double y1, double x2, double y2, const std::string& style) {
    return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\" " +
           style + "/>\n";
}

std::string dashStyle(std::size_t file) {
    return kDashes[file][0] ? std::string(" stroke-dasharray=\"") + kDashes[file] + "\"" : std::string();
}

std::string polyline(const std::string& points, const std::string& colour, const std::string& style) {
    return "<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\" stroke-linejoin=\"round\"" + style +
           " points=\"" + points + "\"/>\n";
}

// The legend line of one settings file: a sample of its line and its name.
std::string legendEntry(std::size_t i, const std::string& settings, std::uint32_t engineType,
                        const std::string& stroke) {
    const double ly = kLegendTop + kLegendLine * static_cast<double>(i);
    char type[64];
    std::snprintf(type, sizeof type, " (engine type %u)", engineType);
    return line(kLeft, ly - 4, kLeft + 40, ly - 4, stroke) + "<text x=\"" + num(kLeft + 48) + "\" y=\"" + num(ly) +
           "\">" + escape(settings) + type + "</text>\n";
}

// The panel's title, background, grid and tick labels.
std::string panelFrame(const Box& box, const std::string& title) {
    std::string svg = "<text x=\"" + num(kLeft) + "\" y=\"" + num(box.top - 8) + "\" font-weight=\"bold\">" +
                      escape(title) + "</text>\n";
    svg += "<rect x=\"" + num(kLeft) + "\" y=\"" + num(box.top) + "\" width=\"" + num(kPlotWidth) + "\" height=\"" +
           num(kPanelHeight) + "\" fill=\"#fafafa\" stroke=\"#888\"/>\n";
    // Ticks up to the end of the range, which for time need not be a whole tick.
    for (double v = box.y.lo; v <= box.y.hi + box.y.step * 1e-6; v += box.y.step) {
        svg += line(kLeft, box.yOf(v), kLeft + kPlotWidth, box.yOf(v), "stroke=\"#e2e2e2\"");
        svg += "<text x=\"" + num(kLeft - 6) + "\" y=\"" + num(box.yOf(v) + 4) + "\" text-anchor=\"end\">" +
               tickLabel(v, box.y.step) + "</text>\n";
    }
    for (double v = box.x.lo; v <= box.x.hi + box.x.step * 1e-6; v += box.x.step) {
        svg += line(box.xOf(v), box.top, box.xOf(v), box.bottom(), "stroke=\"#e2e2e2\"");
        svg += "<text x=\"" + num(box.xOf(v)) + "\" y=\"" + num(box.bottom() + 14) +
               "\" text-anchor=\"middle\" fill=\"#444\">" + tickLabel(v, box.x.step) + "</text>\n";
    }
    return svg;
}

std::size_t codePoints(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Where the profile's event labels go: rows of a band of their own above the
// panels, each mark drawn from its label down to the panels. A label takes
// the first row where its text meets no other text, no mark of a label above
// crosses it, and its own mark crosses no text below; failing that, the
// first row where its text meets no other text; failing that (row -1) it is
// not named.
struct PlacedLabel {
    double at;        // the mark
    double from, to;  // the text's extent
    bool leftwards;   // runs to the left of its mark (near the right edge)
    int row;          // 0 the top row
};

std::vector<PlacedLabel> placeLabels(const std::vector<FlightMark>& marks, const Box& box, int& rows) {
    std::vector<PlacedLabel> placed;
    rows = 0;
    const auto crosses = [](double x, const PlacedLabel& text) { return text.from - 2 < x && x < text.to + 2; };
    for (const FlightMark& mark : marks) {
        PlacedLabel label{};
        label.at = box.xOf(mark.time);
        const double width = kLabelCharWidth * static_cast<double>(codePoints(mark.label));
        label.leftwards = label.at + 3 + width > kWidth - 4;
        label.from = label.leftwards ? label.at - 3 - width : label.at + 3;
        label.to = label.from + width;
        const auto fits = [&](int row, bool marksToo) {
            for (const PlacedLabel& other : placed) {
                if (other.row == row && label.from < other.to + 6 && other.from < label.to + 6) return false;
                if (!marksToo) continue;
                if (other.row < row && crosses(other.at, label)) return false;
                if (other.row > row && crosses(label.at, other)) return false;
            }
            return true;
        };
        label.row = -1;
        const int rowsToTry = std::min(rows + 1, kMostLabelRows);
        for (int row = 0; row < rowsToTry && label.row < 0; ++row) {
            if (fits(row, true)) label.row = row;
        }
        for (int row = 0; row < rowsToTry && label.row < 0; ++row) {
            if (fits(row, false)) label.row = row;
        }
        rows = std::max(rows, label.row + 1);
        placed.push_back(label);
    }
    return placed;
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

    double tEnd = 1;
    for (const Flight& f : flights) {
        if (!f.samples.empty()) tEnd = std::max(tEnd, f.samples.back().time);
    }
    const Axis time{0, tEnd, niceStep(tEnd, 10)};
    const std::size_t files = std::min<std::size_t>(flights.size(), 2);
    const std::vector<FlightMark> noMarks;
    const std::vector<FlightMark>& marks = flights.empty() ? noMarks : flights.front().marks;

    int labelRows = 0;
    const double labelsTop = kLegendTop + kLegendLine * static_cast<double>(files - 1) + 14;
    const std::vector<PlacedLabel> labels = placeLabels(marks, Box{0, {}, time}, labelRows);
    const double panelsTop = labelsTop + kLabelRow * labelRows + 26;
    const double height = panelsTop + panels.size() * (kPanelHeight + kPanelGap) - kPanelGap + kBottom;

    std::string svg = svgStart(height, "Tamrix flight: what the pilot sees");
    for (std::size_t i = 0; i < files; ++i) {
        svg += legendEntry(i, flights[i].settings, flights[i].engineType,
                           "stroke=\"#222\" stroke-width=\"2.5\"" + dashStyle(i));
    }
    // The profile's events, named in the band above the panels and marked
    // down to them.
    for (std::size_t m = 0; m < labels.size(); ++m) {
        const PlacedLabel& label = labels[m];
        if (label.row < 0) continue;
        const double baseline = labelsTop + kLabelRow * (label.row + 1);
        svg += line(label.at, baseline - 9, label.at, panelsTop, "stroke=\"#999\" stroke-dasharray=\"2,3\"");
        svg += "<text x=\"" + num(label.leftwards ? label.to : label.from) + "\" y=\"" + num(baseline) +
               "\" font-size=\"" + num(kLabelFont) + "\" fill=\"#333\"" +
               (label.leftwards ? " text-anchor=\"end\"" : "") + ">" + escape(marks[m].label) + "</text>\n";
    }

    for (std::size_t p = 0; p < panels.size(); ++p) {
        const Panel& panel = panels[p];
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
        if (!std::isnan(panel.floor)) lo = std::min(std::isfinite(lo) ? lo : panel.floor, panel.floor);
        const Box box{panelsTop + p * (kPanelHeight + kPanelGap), valueAxis(lo, hi), time};

        svg += panelFrame(box, panel.title);
        // The series of a panel that has several, as a legend beside its title.
        double legendX = kLeft + 360;
        if (panel.series.size() > 1) {
            for (const Series& series : panel.series) {
                svg += line(legendX, box.top - 12, legendX + 28, box.top - 12,
                            std::string("stroke=\"") + series.colour + "\" stroke-width=\"3\"");
                svg += "<text x=\"" + num(legendX + 34) + "\" y=\"" + num(box.top - 8) + "\">" + series.name +
                       "</text>\n";
                legendX += 150;
            }
        }
        for (const FlightMark& mark : marks) {
            svg += line(box.xOf(mark.time), box.top, box.xOf(mark.time), box.bottom(),
                        "stroke=\"#999\" stroke-dasharray=\"2,3\"");
        }
        for (std::size_t f = 0; f < files; ++f) {
            for (const Series& series : panel.series) {
                std::string points;
                for (const Sample& s : flights[f].samples) {
                    const double v = series.value(s);
                    if (!std::isfinite(v)) continue;
                    points += num(box.xOf(s.time)) + "," + num(box.yOf(v)) + " ";
                }
                svg += polyline(points, series.colour, dashStyle(f));
            }
        }
    }
    return svg + svgEnd(height, "host time (s)");
}

std::string plotRunsSvg(const std::vector<WearRuns>& files) {
    const char* const colours[] = {"#7d3c98", "#d68910"};
    const std::size_t count = std::min<std::size_t>(files.size(), 2);
    const double panelsTop = kLegendTop + kLegendLine * static_cast<double>(count) + 34;
    const double height = panelsTop + 2 * (kPanelHeight + kPanelGap) - kPanelGap + kBottom;

    // The spread of the damage at each recorded time.
    struct Band {
        std::vector<Spread> at;
    };
    std::vector<Band> bands(count);
    double top = 0, tEnd = 1, worst = 0;
    for (std::size_t f = 0; f < count; ++f) {
        for (std::size_t i = 0; i < files[f].times.size(); ++i) {
            bands[f].at.push_back(spreadOf(damagesAt(files[f], i)));
            top = std::max({top, bands[f].at.back().p90, bands[f].at.back().mean});
        }
        tEnd = std::max(tEnd, files[f].times.back());
        worst = std::max(worst, spreadOf(finalDamages(files[f])).max);
    }

    char title[96];
    std::snprintf(title, sizeof title, "Tamrix wear: engine damage over %zu sortie%s", files.front().sorties.size(),
                  files.front().sorties.size() == 1 ? "" : "s");
    std::string svg = svgStart(height, title);
    for (std::size_t f = 0; f < count; ++f) {
        svg += legendEntry(f, files[f].settings, files[f].engineType,
                           std::string("stroke=\"") + colours[f] + "\" stroke-width=\"3\"");
    }

    // Over the sortie: the band from the 10th to the 90th percentile, the
    // median and the mean (dotted).
    const Box overTime{panelsTop, valueAxis(0, top), Axis{0, tEnd, niceStep(tEnd, 10)}};
    svg += panelFrame(overTime, "Engine damage (%) against host time (s): median, 10th to 90th percentile shaded, mean dotted");
    for (std::size_t f = 0; f < count; ++f) {
        const std::vector<double>& times = files[f].times;
        std::string band, median, mean;
        for (std::size_t i = 0; i < times.size(); ++i) {
            const std::string x = num(overTime.xOf(times[i])) + ",";
            band += x + num(overTime.yOf(bands[f].at[i].p90)) + " ";
            median += x + num(overTime.yOf(bands[f].at[i].p50)) + " ";
            mean += x + num(overTime.yOf(bands[f].at[i].mean)) + " ";
        }
        for (std::size_t i = times.size(); i-- > 0;) {
            band += num(overTime.xOf(times[i])) + "," + num(overTime.yOf(bands[f].at[i].p10)) + " ";
        }
        svg += "<polygon fill=\"" + std::string(colours[f]) + "\" fill-opacity=\"0.18\" stroke=\"none\" points=\"" +
               band + "\"/>\n";
        svg += polyline(median, colours[f], "");
        svg += polyline(mean, colours[f], " stroke-dasharray=\"2,3\"");
    }

    // At the end: the share of sorties whose damage is at or below each
    // value, as steps, with the 10th, 50th and 90th percentile levels.
    const Axis damage = valueAxis(0, worst);
    const Box atEnd{panelsTop + kPanelHeight + kPanelGap, Axis{0, 100, 25}, Axis{damage.lo, damage.hi, niceStep(damage.hi, 10)}};
    svg += panelFrame(atEnd, "Sorties (%) whose engine damage at the end is at most the damage below");
    for (const double level : {10.0, 50.0, 90.0}) {
        svg += line(kLeft, atEnd.yOf(level), kLeft + kPlotWidth, atEnd.yOf(level), "stroke=\"#aaa\" stroke-dasharray=\"4,3\"");
        svg += "<text x=\"" + num(kLeft + kPlotWidth - 4) + "\" y=\"" + num(atEnd.yOf(level) - 3) +
               "\" text-anchor=\"end\" font-size=\"10.5\" fill=\"#666\">p" + tickLabel(level, 1) + "</text>\n";
    }
    constexpr int kSteps = 440;
    for (std::size_t f = 0; f < count; ++f) {
        std::vector<float> values = finalDamages(files[f]);
        std::sort(values.begin(), values.end());
        std::string points;
        double previous = 0;
        for (int k = 0; k <= kSteps; ++k) {
            const double at = damage.lo + (damage.hi - damage.lo) * k / kSteps;
            const auto below = std::upper_bound(values.begin(), values.end(), static_cast<float>(at)) - values.begin();
            const double share = 100.0 * static_cast<double>(below) / static_cast<double>(values.size());
            if (k > 0) points += num(atEnd.xOf(at)) + "," + num(atEnd.yOf(previous)) + " ";
            points += num(atEnd.xOf(at)) + "," + num(atEnd.yOf(share)) + " ";
            previous = share;
        }
        svg += polyline(points, colours[f], "");
    }
    return svg + svgEnd(height, "engine damage at the end of the sortie (%)");
}
