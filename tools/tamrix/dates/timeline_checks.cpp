#include "dates/timeline_checks.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "dated/date_directories.h"
#include "dated/error_names.h"
#include "dates/date_names.h"
#include "edit_distance.h"
#include "system/files.h"
#include "system/utf8_paths.h"
#include "system/windows_names.h"

namespace fs = std::filesystem;

namespace {

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The folder part of a request, without its last backslash; empty for a bare name.
std::string folderPart(const std::string& request) {
    const std::size_t slash = request.rfind('\\');
    return slash == std::string::npos ? std::string() : request.substr(0, slash);
}

// The file a request names, relative to the game's folder, found as the game finds it.
fs::path requestedFile(const fs::path& folder, const std::string& request) {
    std::string relative = request;
#if !defined(_WIN32)
    std::replace(relative.begin(), relative.end(), '\\', '/');
#endif
    return pathOf(pathAsFound(textOf(folder / pathOf(relative))));
}

// A file whose bytes may be compared; where its directory's listing gave
// it as a file, its size too.
struct Compared {
    const std::string& path;
    bool listed = false;
    std::uintmax_t size = 0;
};

Compared comparedOf(const FoundCopy& found) { return Compared{found.onDisk, found.sized, found.size}; }

// The bytes of files, each read once; false where one cannot be read.
class Contents {
public:
    // Files of sizes known to differ are not read.
    bool same(const Compared& a, const Compared& b) {
        if (a.listed && b.listed && a.size != b.size) return false;
        const Bytes* first = of(a);
        const Bytes* second = of(b);
        return first != nullptr && second != nullptr && *first == *second;
    }

private:
    const Bytes* of(const Compared& file) {
        auto held = read_.find(file.path);
        if (held == read_.end()) {
            Bytes bytes;
            std::string error;
            // A copy listed as a file needs no look on disk before the read.
            const bool readable =
                (file.listed || fs::is_regular_file(pathOf(file.path))) && readFile(file.path, bytes, error);
            held = read_.emplace(file.path, std::make_pair(readable, std::move(bytes))).first;
        }
        return held->second.first ? &held->second.second : nullptr;
    }
    std::unordered_map<std::string, std::pair<bool, Bytes>> read_;
};

}  // namespace

std::string whyLeftOut(const std::string& directory) {
    return directory.size() > kLongestDateDirName ? "has a name too long to be used"
           : directory[0] == '.'                  ? "is skipped by the module: its name begins with '.'"
                                                  : "is beyond the 1024 the module keeps";
}

std::vector<Finding> unreachableCopies(const Timeline& timeline, const std::vector<DateFolderEntry>& entries) {
    std::vector<Finding> found;
    std::unordered_map<std::string, std::string> noteOf;  // by directory, each looked up once
    for (const CopyReach& copy : timeline.copies) {
        if (copy.served != 0) continue;
        std::string why;
        if (copy.found.kind == DatedCopy::Folder) {
            why = "a folder, which the host cannot open: it gets its own file";
        } else if (!copy.inTable) {
            why = "its directory " + whyLeftOut(copy.directory);
        } else if (copy.passedOver != 0 && copy.eligible == 0) {
            why = "the walk stops early: " + copy.stoppedBy +
                  ", listed before it, is named later than the day (the listing order)";
        } else if (copy.eligible == 0) {
            auto at = noteOf.find(copy.directory);
            if (at == noteOf.end()) at = noteOf.emplace(copy.directory, directoryNameNote(copy.directory, entries)).first;
            const std::string& note = at->second;
            why = "its directory's name compares later than every day" +
                  (note.empty() ? std::string() : " (" + note + ")");
        } else {
            why = (copy.chosenInstead.empty() ? std::string("no copy") : copy.chosenInstead) +
                  ", listed after it, is chosen on every day it could serve";
        }
        found.push_back(Finding{copy.copy, why});
    }
    return found;
}

std::vector<Finding> identicalCopies(const Timeline& timeline, const fs::path& folder,
                                     const std::vector<std::string>& requests) {
    std::unordered_map<std::string_view, const CopyReach*> reach;
    reach.reserve(timeline.copies.size());
    for (const CopyReach& copy : timeline.copies) reach.emplace(copy.copy, &copy);
    Contents contents;
    std::vector<Finding> found;
    std::set<std::string> told;
    for (const NameTimeline& line : timeline.names) {
        std::string previous;
        for (const CopyRange& range : line.ranges) {
            if (range.copy == previous) continue;
            const std::string replaced = previous;
            previous = range.copy;
            if (range.copy.empty() || told.count(range.copy) != 0) continue;
            const Compared copy = comparedOf(reach.at(range.copy)->found);
            const auto from = [&] { return " from " + dayText(range.first); };
            if (!replaced.empty()) {
                if (contents.same(copy, comparedOf(reach.at(replaced)->found))) {
                    found.push_back(Finding{range.copy, "the same bytes as " + replaced + ", which it replaces" + from()});
                    told.insert(range.copy);
                }
                continue;
            }
            // It takes over from the host's own files of that name.
            std::vector<std::string> own;
            bool allSame = true;
            for (const std::string& request : requests) {
                if (!sameIgnoringCase(routedName(request), line.name)) continue;
                const fs::path file = requestedFile(folder, request);
                if (!fs::is_regular_file(file)) continue;
                own.push_back(request);
                allSame = allSame && contents.same(copy, Compared{textOf(file)});
            }
            if (!own.empty() && allSame) {
                std::string names;
                for (const std::string& request : own) names += (names.empty() ? "" : " and ") + request;
                found.push_back(Finding{range.copy, "the same bytes as the game's own " + names + ", which it replaces" + from()});
                told.insert(range.copy);
            }
        }
    }
    return found;
}

std::vector<std::string> requestsOf(const RouteLog& log) {
    std::vector<std::string> requests;
    std::set<std::string> seen;
    for (const RouteLine& line : log.lines)
        if (seen.insert(lowered(line.request)).second) requests.push_back(line.request);
    return requests;
}

namespace {

std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Whether NAME may be ASKED mistyped: the same extension, and a few edits
// for the length of the rest (one up to 8 characters, one more for each 8).
bool plausiblyMistyped(const std::string& name, const std::string& asked, std::size_t distance) {
    const std::string extension = extensionOf(name);
    if (extension != extensionOf(asked)) return false;
    return distance <= 1 + (name.size() - extension.size()) / 8;
}

std::string withoutDigits(const std::string& name) {
    std::string kept;
    for (const char c : name)
        if (c < '0' || c > '9') kept += c;
    return kept;
}

// Names that differ only in their digits are members of one numbered family
// (plane03.dat, plane33.dat, squad1.ini beside squad01.ini), each a file of
// its own, not a slip of the hand.
bool differOnlyInDigits(const std::string& a, const std::string& b) { return withoutDigits(a) == withoutDigits(b); }

}  // namespace

const char* const kMayAskLater = " of its own, which it may ask for another time";

std::vector<Finding> copiesNeverAskedFor(const Timeline& timeline, const std::vector<std::string>& requests,
                                         const fs::path& folder) {
    std::set<std::string> asked, folders;
    std::vector<std::pair<std::string, std::string>> candidates;  // (name lowered, request), wildcards left out
    for (const std::string& request : requests) {
        const std::string name = lowered(routedName(request));
        asked.insert(name);
        folders.insert(folderPart(request));
        if (!name.empty() && !hasWildcard(name)) candidates.emplace_back(name, request);
    }
    // Each directory's copies, lowered, to tell whether a name asked for has
    // a copy of its own beside one that looks like it.
    std::set<std::string> held;
    for (const CopyReach& copy : timeline.copies) held.insert(lowered(copy.directory + "\\" + copy.name));
    // By name lowered: the requests it may be a mistyping of, nearest first;
    // or the game's own file of that name.
    std::map<std::string, std::vector<std::string>> meantOf;
    std::map<std::string, std::string> gameFileOf;
    std::vector<Finding> found;
    for (const CopyReach& copy : timeline.copies) {
        const std::string name = lowered(copy.name);
        if (asked.count(name) != 0) continue;
        auto meant = meantOf.find(name);
        if (meant == meantOf.end()) {
            std::vector<std::pair<std::size_t, std::string>> near;  // (distance, request)
            // A file of the game by that name is one it may ask for another time.
            std::string& gameFile = gameFileOf[name];
            for (const std::string& part : folders) {
                std::error_code error;
                const std::string request = part.empty() ? copy.name : part + "\\" + copy.name;
                if (fs::is_regular_file(requestedFile(folder, request), error)) {
                    gameFile = request;
                    break;
                }
            }
            for (const auto& [candidate, request] : candidates) {
                if (!gameFile.empty()) break;
                if (extensionOf(candidate) != extensionOf(name) || differOnlyInDigits(name, candidate)) continue;
                const std::size_t distance = editDistance(name, candidate);
                if (plausiblyMistyped(name, candidate, distance)) near.emplace_back(distance, request);
            }
            std::stable_sort(near.begin(), near.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<std::string> requestsMeant;
            for (const auto& [distance, request] : near) requestsMeant.push_back(request);
            meant = meantOf.emplace(name, std::move(requestsMeant)).first;
        }
        // The nearest whose own name has no copy in the same directory.
        std::string nearest;
        for (const std::string& request : meant->second)
            if (held.count(lowered(copy.directory + "\\" + routedName(request))) == 0) {
                nearest = request;
                break;
            }
        const std::string& gameFile = gameFileOf.at(name);
        found.push_back(Finding{copy.copy, "the game never asked for " + copy.name +
                                               (!nearest.empty()   ? "; nearest it asked for: " + nearest
                                                : gameFile.empty() ? std::string()
                                                                   : "; it has " + gameFile + kMayAskLater)});
    }
    return found;
}

std::vector<Finding> namesOfSeveralFolders(const Timeline& timeline, const std::vector<std::string>& requests) {
    std::vector<Finding> found;
    for (const NameTimeline& line : timeline.names) {
        std::vector<std::string> asked;
        std::set<std::string> folders;
        for (const std::string& request : requests)
            if (sameIgnoringCase(routedName(request), line.name) && folders.insert(lowered(folderPart(request))).second)
                asked.push_back(request);
        if (asked.size() < 2) continue;
        std::string text = "replaces ";
        for (std::size_t i = 0; i < asked.size(); ++i)
            text += (i == 0 ? "" : i + 1 == asked.size() ? " and " : ", ") + asked[i];
        found.push_back(Finding{line.name, text});
    }
    return found;
}

std::vector<std::string> undatedRequests(const Timeline& timeline, const std::vector<std::string>& requests) {
    std::set<std::string> dated;
    for (const CopyReach& copy : timeline.copies) dated.insert(lowered(copy.name));
    std::vector<std::string> undated;
    for (const std::string& request : requests) {
        const std::string name = routedName(request);
        if (name.empty() || hasWildcard(name)) continue;
        if (dated.count(lowered(name)) == 0) undated.push_back(request);
    }
    return undated;
}

namespace {

// The system's errors of a file that is not there: no such file, no such
// folder, a name no file can have.
constexpr std::uint32_t kErrorFileNotFound = 2;
constexpr std::uint32_t kErrorPathNotFound = 3;
constexpr std::uint32_t kErrorInvalidName = 123;

}  // namespace

std::vector<Finding> missingGameFiles(const RouteLog& log, const fs::path& folder) {
    // By request lowered: the error of its last failure, or 0 where it was
    // found once or failed otherwise than as not there.
    std::map<std::string, std::uint32_t> notFound;
    std::vector<std::string> order;
    for (const RouteLine& line : log.lines) {
        if (hasWildcard(routedName(line.request))) continue;
        const std::string key = lowered(line.request);
        const bool missing = line.outcome == RouteLine::Failed &&
                             (line.error == kErrorFileNotFound || line.error == kErrorPathNotFound ||
                              line.error == kErrorInvalidName);
        const auto [at, added] = notFound.try_emplace(key, missing ? line.error : 0);
        if (added) order.push_back(line.request);
        else if (at->second != 0) at->second = missing ? line.error : 0;
    }
    std::vector<Finding> found;
    for (const std::string& request : order) {
        const std::uint32_t error = notFound.at(lowered(request));
        std::error_code unused;
        if (error == 0 || fs::exists(requestedFile(folder, request), unused)) continue;
        char described[64];
        describeSystemError(error, described, sizeof described);
        found.push_back(Finding{request, std::string(error == kErrorInvalidName ? "no file can have this name"
                                                                                : "the game's own file is missing") +
                                             " (the log: " + described + ")"});
    }
    return found;
}
