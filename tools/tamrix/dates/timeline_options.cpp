/*
 * Registers --timeline and the options that refine it on the dates command, each writing into the
 * caller's DatesOptions, which must therefore outlive parsing. The parser refuses the range, file,
 * listing and log options unless --timeline is given too, and refuses --timeline together with
 * --date or files.
 */
#include "dates/timeline_options.h"

#include "command_line.h"
#include "dates/date_names.h"

void addTimelineOptions(CLI::App& dates, DatesOptions& options) {
    // Shared by --from and --to: the parsed date itself is dropped, as only readCampaignDate's
    // verdict on the text counts here.
    const auto campaignDate = checkedBy([](const std::string& text) {
        CalendarDate date;
        return readCampaignDate(text, date);
    });
    CLI::Option* timeline = dates.add_flag(
        "--timeline", options.timeline,
        "which copy of each dated file the host gets on every day from --from to --to, as date ranges, found by "
        "the module's own choice run on each day it can change, after a summary; then the copies no day reaches (the listing order, a name that "
        "stops the walk, a folder) and those identical to the copy they replace, and with a Tamrix.log the "
        "copies the game never asks for, names replacing files of several folders and files it asks for that "
        "have no dated copy");
    dates.add_option("--from", options.from,
                     "the first day of the timeline, YYYY-MM-DD (default: the day before the first date directory)")
        ->check(campaignDate)
        ->needs(timeline);
    dates.add_option("--to", options.to, "the last day of the timeline, YYYY-MM-DD (default: the last date directory's)")
        ->check(campaignDate)
        ->needs(timeline);
    dates.add_option("--svg", options.svg, "write the timeline as a chart to this SVG file")->needs(timeline);
    dates.add_option("--csv", options.csv,
                     "write every range (a row per file and range) and every finding (a row each) to this CSV file")
        ->needs(timeline);
    dates.add_flag("--all", options.all, "list every finding (without it, long lists end in \"... and N more\")")
        ->needs(timeline);
    dates.add_option("--log", options.log,
                     "the Tamrix.log whose route: lines ([System] Log=2) tell which files the game asked for "
                     "(default: the log FOLDER's last start wrote, Tamrix.log or Tamrix2.log ... where that start could not "
                     "take it, when there is one)")
        ->needs(timeline);
    // CLI11 looks these names up right here and throws when either is not registered yet, so the
    // caller adds --date and files to dates before calling this function.
    timeline->excludes("--date")->excludes("files");
}
