// The campaign over time: which copy of each file the host gets on every
// day of a span, found by running the module's own choice (routedOpenPath)
// on the date folder laid out by loadIntoModule, and grouped into ranges of
// days that get the same.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dates/date_folder.h"

struct CopyRange {
    std::int32_t first = 0, last = 0;  // day numbers (dated/calendar.h)
    std::string copy;                  // date\DIRECTORY\NAME the host gets; empty: its own file
    std::string folder;                // the walk chose this folder, which the host cannot open (so: its own file)
    // Copies of the name listed after the entry the walk stops at though
    // named no later than the day, which the walk never looks at.
    std::vector<std::string> passedOver;
    std::string stop;  // that entry, date\DIRECTORY, where passedOver is not empty
};

struct NameTimeline {
    std::string name;
    std::vector<CopyRange> ranges;  // in day order, covering the span
};

// What the span made of one dated copy.
struct CopyReach {
    std::string copy;       // date\DIRECTORY\NAME
    std::string directory;  // DIRECTORY
    std::string name;       // NAME
    FoundCopy found;
    bool inTable = false;          // its directory is one the module keeps
    std::uint32_t served = 0;      // days the host gets it
    std::uint32_t eligible = 0;    // days its directory lies before the walk's stop
    std::uint32_t passedOver = 0;  // days the walk stops before it, though it is named no later
    std::string stoppedBy;         // date\DIRECTORY the walk stopped at on such a day
    std::string chosenInstead;     // a copy chosen on a day this one was eligible
};

struct Timeline {
    std::int32_t first = 0, last = 0;
    std::vector<NameTimeline> names;
    std::vector<CopyReach> copies;  // every dated copy of the names, in listing order
};

// Told how far the work is: DONE of TOTAL steps.
struct TimelineProgress {
    void (*report)(void* context, std::size_t done, std::size_t total) = nullptr;
    void* context = nullptr;
};

// After loadIntoModule(dateFolder, entries, names): every day of FIRST..LAST,
// the module's choice run on each day where it can change (each entry's
// name first compares no later than the day, routing begins or ends) and
// standing for the days up to the next.
Timeline computeTimeline(const std::vector<DateFolderEntry>& entries, const std::vector<std::string>& names,
                         const std::map<std::string, FoundCopy>& copies, std::int32_t first, std::int32_t last,
                         const TimelineProgress& progress = {});

// The ranges of FIRST..LAST (within the timeline's span) alone; the copies'
// counts stay those of the whole span.
Timeline clippedTo(const Timeline& timeline, std::int32_t first, std::int32_t last);

// The day number's calendar date as the module converts it, YYYY-MM-DD.
std::string dayText(std::int32_t dayNumber);
