#include "dates/timeline_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "dated/calendar.h"
#include "svg_text.h"

namespace {

constexpr double kPlotWidth = 960;
constexpr double kRowHeight = 16;
constexpr double kBandHeight = 12;
constexpr double kFont = 11;
constexpr double kCharWidth = 6.7;  // about, for kFont in monospace
constexpr double kTop = 56;         // the title, then the month labels
constexpr double kRight = 20;
constexpr char kOwnColour[] = "#dddddd";
// Neighbouring directories differ; the colours repeat after ten.
const char* const kColours[] = {"#4477aa", "#ee6677", "#228833", "#ccbb44", "#66ccee",
                                "#aa3377", "#bb5500", "#332288", "#117733", "#882255"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

struct Day {
    std::int32_t year, month, day;
};

Day dateOf(std::int32_t dayNumber) {
    setDefaultCampaignDay(dayNumber);
    Day date{};
    currentCampaignDate(&date.month, &date.day, &date.year);
    return date;
}

std::string directoryOf(const std::string& copy) { return copy.substr(0, copy.rfind('\\')); }

}  // namespace

std::string timelineSvg(const Timeline& timeline, std::int32_t defaultStartDay,
                        std::string (*rangeText)(const Timeline&, const CopyRange&)) {
    std::size_t longest = 8;
    for (const NameTimeline& line : timeline.names) longest = std::max(longest, line.name.size());
    const double left = 16 + kCharWidth * static_cast<double>(std::min<std::size_t>(longest, 48));
    const std::int32_t days = timeline.last - timeline.first + 1;
    const double dayWidth = kPlotWidth / days;
    const auto xOf = [&](std::int32_t dayNumber) { return left + (dayNumber - timeline.first) * dayWidth; };
    const double rowsBottom = kTop + kRowHeight * static_cast<double>(timeline.names.size());

    // One colour per directory, in the order the copies are listed.
    std::map<std::string, std::string> colours;
    std::vector<std::string> directories;
    for (const CopyReach& copy : timeline.copies) {
        const std::string directory = directoryOf(copy.copy);
        if (colours.count(directory) != 0) continue;
        colours[directory] = kColours[directories.size() % (sizeof kColours / sizeof kColours[0])];
        directories.push_back(directory);
    }
    const int legendPerLine = 6;
    const double legendTop = rowsBottom + 40;
    const double legendLines = std::ceil((static_cast<double>(directories.size()) + 2) / legendPerLine);
    const double width = left + kPlotWidth + kRight;
    const double height = legendTop + 18 * legendLines + 10;

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" + num(height) +
                      "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\" font-family=\"monospace\" font-size=\"" +
                      num(kFont) + "\" data-x0=\"" + num(left) + "\" data-day-width=\"" + std::to_string(dayWidth) +
                      "\" data-first-day=\"" + dayText(timeline.first) + "\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    const bool startShown = defaultStartDay >= timeline.first && defaultStartDay <= timeline.last;
    svg += "<text x=\"8\" y=\"18\" font-size=\"13\">Which copy the host gets, " + dayText(timeline.first) + " to " +
           dayText(timeline.last) +
           (startShown ? std::string()
                       : " (the campaign's default start day, " + dayText(defaultStartDay) + ", is outside)") +
           "</text>\n";

    // Month ticks: a line at each first of a month, a label where there is room.
    const double monthWidth = 30.44 * dayWidth;
    int labelEvery = 1;
    for (const int step : {1, 2, 3, 6, 12, 24, 60, 120})
        if ((labelEvery = step) * monthWidth >= 56) break;
    for (std::int32_t d = timeline.first; d <= timeline.last; ++d) {
        const Day date = dateOf(d);
        if (date.day != 1) continue;
        const int months = date.year * 12 + date.month - 1;
        const bool labelled = months % labelEvery == 0;
        if (!labelled && monthWidth < 4) continue;
        svg += "<line class=\"month\" x1=\"" + num(xOf(d)) + "\" y1=\"" + num(kTop - 6) + "\" x2=\"" + num(xOf(d)) +
               "\" y2=\"" + num(rowsBottom + 4) + "\" stroke=\"#bbbbbb\" stroke-width=\"0.5\"/>\n";
        if (!labelled) continue;
        char label[32];
        std::snprintf(label, sizeof label, "%s %d", kMonths[(date.month - 1) % 12], static_cast<int>(date.year));
        for (const double y : {kTop - 10, rowsBottom + 16})
            svg += "<text x=\"" + num(xOf(d) + 2) + "\" y=\"" + num(y) + "\" font-size=\"10\">" + label + "</text>\n";
    }

    for (std::size_t row = 0; row < timeline.names.size(); ++row) {
        const NameTimeline& line = timeline.names[row];
        const double y = kTop + kRowHeight * static_cast<double>(row);
        if (row % 2 == 1)
            svg += "<rect x=\"0\" y=\"" + num(y) + "\" width=\"" + num(width) + "\" height=\"" + num(kRowHeight) +
                   "\" fill=\"#f4f4f4\"/>\n";
        std::string name = line.name.size() > 48 ? line.name.substr(0, 45) + "..." : line.name;
        svg += "<text x=\"8\" y=\"" + num(y + 12) + "\">" + escape(name) + "</text>\n";
        for (const CopyRange& range : line.ranges) {
            const double x = xOf(range.first), w = xOf(range.last + 1) - x;
            const std::string fill = range.copy.empty() ? kOwnColour : colours.at(directoryOf(range.copy));
            const std::string stroke = range.folder.empty() ? "" : " stroke=\"#cc0000\" stroke-width=\"1.5\"";
            svg += "<rect class=\"band\" x=\"" + num(x) + "\" y=\"" + num(y + 2) + "\" width=\"" + num(w) +
                   "\" height=\"" + num(kBandHeight) + "\" fill=\"" + fill + "\"" + stroke + "><title>" +
                   escape(line.name + ": " + rangeText(timeline, range)) + "</title></rect>\n";
            if (!range.passedOver.empty())  // the walk stops early on these days: an orange stripe on top
                svg += "<rect x=\"" + num(x) + "\" y=\"" + num(y + 2) + "\" width=\"" + num(w) +
                       "\" height=\"3\" fill=\"#ff8800\"/>\n";
            const std::string caption = range.copy.empty() ? "" : escape(range.copy.substr(5, range.copy.rfind('\\') - 5));
            if (!caption.empty() && w >= kCharWidth * 0.9 * static_cast<double>(caption.size()) + 4)
                svg += "<text x=\"" + num(x + 2) + "\" y=\"" + num(y + 11.5) +
                       "\" font-size=\"9.5\" fill=\"white\">" + caption + "</text>\n";
        }
    }

    if (startShown) {
        const double x = xOf(defaultStartDay);
        svg += "<line class=\"start\" x1=\"" + num(x) + "\" y1=\"" + num(kTop - 24) + "\" x2=\"" + num(x) + "\" y2=\"" +
               num(rowsBottom + 22) + "\" stroke=\"#cc0000\" stroke-width=\"1.5\" stroke-dasharray=\"4,3\"/>\n";
        svg += "<text x=\"" + num(x + 3) + "\" y=\"" + num(kTop - 26) + "\" font-size=\"10\" fill=\"#cc0000\">"
               "campaign start " + dayText(defaultStartDay) + "</text>\n";
    }

    // The legend: its own file, each directory's colour, the early stop.
    std::vector<std::pair<std::string, std::string>> keys = {{kOwnColour, "its own file"}};
    for (const std::string& directory : directories) keys.emplace_back(colours[directory], directory);
    keys.emplace_back("#ff8800", "walk stops early");
    keys.emplace_back(kOwnColour, "a folder: its own file");
    const double keyWidth = (kPlotWidth + left - 8) / legendPerLine;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const double x = 8 + keyWidth * static_cast<double>(i % legendPerLine);
        const double y = legendTop + 18 * static_cast<double>(i / legendPerLine);
        const std::string stroke = i + 1 == keys.size() ? " stroke=\"#cc0000\" stroke-width=\"1.5\"" : "";
        svg += "<rect x=\"" + num(x) + "\" y=\"" + num(y - 10) + "\" width=\"12\" height=\"12\" fill=\"" + keys[i].first +
               "\"" + stroke + "/><text x=\"" + num(x + 16) + "\" y=\"" + num(y) + "\">" + escape(keys[i].second) + "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}
