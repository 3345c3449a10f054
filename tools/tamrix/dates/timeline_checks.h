// What a campaign maker should know of the dated copies over a span: copies
// no day reaches, copies that change nothing, and, with the request lines
// of Tamrix.log, copies the game never asks for, names that replace files
// of several folders and files the campaign could date.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dates/route_lines.h"
#include "dates/timeline.h"

struct Finding {
    std::string subject;  // a copy (date\DIRECTORY\NAME), a name or a request
    std::string text;     // what of it
};

// Why a date directory is not in the module's table: "is skipped by the
// module: its name begins with '.'", ...
std::string whyLeftOut(const std::string& directory);

// Each copy the host gets on no day of the timeline, and why: its directory is
// not in the module's table, it is a folder, an entry listed before it stops
// the walk, its directory's name is later than every day, or a copy listed
// after it serves on every day it could. ENTRIES, the date folder's, tell
// whether the name a directory should have is taken.
std::vector<Finding> unreachableCopies(const Timeline& timeline, const std::vector<DateFolderEntry>& entries = {});

// Each copy whose bytes are those of the copy it takes over from in the
// timeline, or, where it takes over from the host's own file, of every file
// of that name the game asked for (REQUESTS, found under FOLDER).
std::vector<Finding> identicalCopies(const Timeline& timeline, const std::filesystem::path& folder,
                                     const std::vector<std::string>& requests);

// The distinct requests of the log, in the order first made.
std::vector<std::string> requestsOf(const RouteLog& log);

// Each dated copy whose name the game never asked for, with the request it
// plausibly meant: the nearest whose name has no copy in the same directory,
// where the copy's name is no file of the game in a folder the game asks in
// (under FOLDER) and the two differ in more than their digits.
// Where the game has a file of the name, the text says so, ending in
// kMayAskLater.
std::vector<Finding> copiesNeverAskedFor(const Timeline& timeline, const std::vector<std::string>& requests,
                                         const std::filesystem::path& folder);
extern const char* const kMayAskLater;

// Each dated name asked for from more than one folder.
std::vector<Finding> namesOfSeveralFolders(const Timeline& timeline, const std::vector<std::string>& requests);

// The requests of a file name with no dated copy (searches with wildcards left out).
std::vector<std::string> undatedRequests(const Timeline& timeline, const std::vector<std::string>& requests);

// Each request the log says was not there (file or path not found, or a
// name no file can have) on every try, and which is not there under FOLDER
// now: the game's own file is missing.
std::vector<Finding> missingGameFiles(const RouteLog& log, const std::filesystem::path& folder);
