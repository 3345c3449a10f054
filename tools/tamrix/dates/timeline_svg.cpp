#include "dates/timeline_svg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>

#include "dated/calendar.h"
#include "dates/date_names.h"
#include "svg_text.h"

namespace {

constexpr double kPlotWidth = 960;
constexpr double kRowHeight = 16;
constexpr double kBandHeight = 12;
constexpr double kFont = 11;
constexpr double kCharWidth = 6.7;  // about, for kFont in monospace
constexpr double kLabelCharWidth = 6.1;  // about, for the labels' 10 in monospace
constexpr double kTop = 100;        // the title, the start day's label, the directories' names, the month labels
constexpr double kRight = 20;
constexpr double kNameSpacing = 10;  // between directories' names above the chart, upright
constexpr char kOwnColour[] = "#dddddd";
constexpr char kStoreMarkColour[] = "#ffffff";  // outlined: the only key drawn in white
// Colours far apart, taken in turn in listing order: neighbours always
// differ, and a colour comes again only nine directories on, where the day
// of each directory, named above the chart, tells which one a band is.
// However many directories there are, no two colours come close.
const char* const kColours[] = {"#4477aa", "#ee6677", "#228833", "#ccbb44", "#66ccee",
                                "#aa3377", "#bb5500", "#332288", "#88ccaa"};
constexpr std::size_t kColourCount = sizeof kColours / sizeof kColours[0];

std::string colourOf(std::size_t index) { return kColours[index % kColourCount]; }

// A monospace face whose 0 is dotted or slashed first, so that 180715 and
// 18O715 look apart; the legend also says which names are no date.
constexpr char kFontFamily[] = "'DejaVu Sans Mono', Consolas, Menlo, 'Cascadia Mono', monospace";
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
                        std::string (*rangeText)(const Timeline&, const CopyRange&), const ChartMarks& marks) {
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
        colours[directory] = colourOf(directories.size());
        directories.push_back(directory);
    }
    const int legendPerLine = 6;
    const double legendTop = rowsBottom + 40;
    const std::size_t markKeys = marks.fromStore.empty() ? 5 : 6;
    const double legendLines = std::ceil(static_cast<double>(directories.size() + markKeys) / legendPerLine);
    const double width = left + kPlotWidth + kRight;
    const double height = legendTop + 18 * legendLines + 10;

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" + num(height) +
                      "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\" font-family=\"" + kFontFamily +
                      "\" font-size=\"" +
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
        if (xOf(d) + 2 + kLabelCharWidth * static_cast<double>(std::strlen(label)) > width - 2) continue;  // no label cut off
        for (const double y : {kTop - 10, rowsBottom + 16})
            svg += "<text x=\"" + num(xOf(d) + 2) + "\" y=\"" + num(y) + "\" font-size=\"10\">" + label + "</text>\n";
    }

    // Each directory named as a date of the span: a mark of its colour on the
    // axis, where its bands start, and its name above it where the one
    // before leaves room.
    std::vector<double> named;  // the marks' x that have a name above
    for (const std::string& directory : directories) {
        const std::string name = directory.substr(directory.find('\\') + 1);
        if (name.size() != 6 || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto field = [&](std::size_t at) { return static_cast<std::uint32_t>(std::stoul(name.substr(at, 2))); };
        const std::int32_t d = dayNumberFromDate(field(2), field(4), 1900 + field(0));
        if (d < timeline.first || d > timeline.last || dateOf(d).day != static_cast<std::int32_t>(field(4))) continue;
        const double x = xOf(d);
        svg += "<path class=\"directory-day\" d=\"M " + num(x - 3) + " " + num(kTop - 6) + " L " + num(x + 3) + " " +
               num(kTop - 6) + " L " + num(x) + " " + num(kTop - 1) + " Z\" fill=\"" + colours[directory] + "\"><title>" +
               escape(directory) + "</title></path>\n";
        if (std::any_of(named.begin(), named.end(), [&](double at) { return std::fabs(at - x) < kNameSpacing; }))
            continue;
        named.push_back(x);
        svg += "<text class=\"directory-name\" x=\"" + num(x + 3) + "\" y=\"" + num(kTop - 22) +
               "\" font-size=\"9\" transform=\"rotate(-90 " + num(x + 3) + " " + num(kTop - 22) + ")\">" + name +
               "</text>\n";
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
            if (marks.identical.count(range.copy) != 0)  // the same bytes as the copy it replaces: dashed
                svg += "<rect class=\"identical\" x=\"" + num(x + 1) + "\" y=\"" + num(y + 3) + "\" width=\"" +
                       num(std::max(w - 2, 0.5)) + "\" height=\"" + num(kBandHeight - 2) +
                       "\" fill=\"none\" stroke=\"white\" stroke-width=\"1.2\" stroke-dasharray=\"3,2\"/>\n";
            if (marks.neverAsked.count(range.copy) != 0)  // a name the game never asked for: a black bar below
                svg += "<rect class=\"never-asked\" x=\"" + num(x) + "\" y=\"" + num(y + kBandHeight - 1) +
                       "\" width=\"" + num(w) + "\" height=\"3\" fill=\"#000000\"/>\n";
            if (marks.fromStore.count(range.copy) != 0)  // read from the VirtualStore: a white corner, outlined
                svg += "<path class=\"virtualstore\" d=\"M " + num(x) + " " + num(y + 2) + " L " +
                       num(x + std::min(w, 7.0)) + " " + num(y + 2) + " L " + num(x) + " " + num(y + 9) +
                       " Z\" fill=\"" + kStoreMarkColour + "\" stroke=\"#000000\" stroke-width=\"0.6\"/>\n";
            const std::string caption = range.copy.empty() ? "" : escape(range.copy.substr(5, range.copy.rfind('\\') - 5));
            if (!caption.empty() && w >= kCharWidth * 0.9 * static_cast<double>(caption.size()) + 4)
                svg += "<text x=\"" + num(x + 2) + "\" y=\"" + num(y + 11.5) +
                       "\" font-size=\"9.5\" fill=\"white\">" + caption + "</text>\n";
        }
    }

    if (startShown) {
        const double x = xOf(defaultStartDay);
        svg += "<line class=\"start\" x1=\"" + num(x) + "\" y1=\"" + num(kTop - 66) + "\" x2=\"" + num(x) + "\" y2=\"" +
               num(rowsBottom + 22) + "\" stroke=\"#cc0000\" stroke-width=\"1.5\" stroke-dasharray=\"4,3\"/>\n";
        // Left of the line where the label would pass the right edge.
        const std::string label = "campaign start " + dayText(defaultStartDay);
        const bool left = x + 3 + kLabelCharWidth * static_cast<double>(label.size()) > width - 2;
        svg += "<text x=\"" + num(left ? x - 3 : x + 3) + "\" y=\"" + num(kTop - 68) + "\" font-size=\"10\" fill=\"#cc0000\"" +
               (left ? " text-anchor=\"end\"" : "") + ">" + label + "</text>\n";
    }

    // The legend: its own file, each directory's colour, the early stop.
    std::vector<std::pair<std::string, std::string>> keys = {{kOwnColour, "its own file"}};
    for (const std::string& directory : directories) {
        const bool date = dateDirectoryNameNote(directory.substr(directory.find('\\') + 1)).empty();
        keys.emplace_back(colours[directory], directory + (date ? "" : " (no date)"));
    }
    keys.emplace_back("#ff8800", "walk stops early");
    keys.emplace_back("#000000", "never asked for");
    keys.emplace_back("#999999", "same bytes (dashed)");
    if (!marks.fromStore.empty()) keys.emplace_back(kStoreMarkColour, "VirtualStore's copy");
    keys.emplace_back(kOwnColour, "a folder: its own file");
    const double keyWidth = (kPlotWidth + left - 8) / legendPerLine;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const double x = 8 + keyWidth * static_cast<double>(i % legendPerLine);
        const double y = legendTop + 18 * static_cast<double>(i / legendPerLine);
        const std::string stroke = i + 1 == keys.size()        ? " stroke=\"#cc0000\" stroke-width=\"1.5\""
                                   : keys[i].first == kStoreMarkColour ? " stroke=\"#000000\" stroke-width=\"0.6\""
                                                                : "";
        svg += "<rect x=\"" + num(x) + "\" y=\"" + num(y - 10) + "\" width=\"12\" height=\"12\" fill=\"" + keys[i].first +
               "\"" + stroke + "/><text x=\"" + num(x + 16) + "\" y=\"" + num(y) + "\">" + escape(keys[i].second) + "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}
