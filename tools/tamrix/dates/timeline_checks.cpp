#include "dates/timeline_checks.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "dated/date_directories.h"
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

std::vector<Finding> unreachableCopies(const Timeline& timeline) {
    std::vector<Finding> found;
    for (const CopyReach& copy : timeline.copies) {
        if (copy.served != 0) continue;
        std::string why;
        if (copy.found.kind == DatedCopy::Folder) {
            why = "a folder, which the host cannot open: it gets its own file";
        } else if (!copy.inTable) {
            why = copy.directory.size() > kLongestDateDirName ? "its directory's name is too long to be used"
                  : copy.directory[0] == '.'                  ? "the module skips a directory whose name begins with '.'"
                                                              : "its directory is beyond the 1024 the module keeps";
        } else if (copy.passedOver != 0 && copy.eligible == 0) {
            why = "the walk stops early: " + copy.stoppedBy +
                  ", listed before it, is named later than the day (the listing order)";
        } else if (copy.eligible == 0) {
            const std::string note = dateDirectoryNameNote(copy.directory);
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

}  // namespace

std::vector<Finding> copiesNeverAskedFor(const Timeline& timeline, const std::vector<std::string>& requests) {
    std::set<std::string> asked;
    std::vector<std::pair<std::string, std::string>> candidates;  // (name lowered, request), wildcards left out
    for (const std::string& request : requests) {
        const std::string name = lowered(routedName(request));
        asked.insert(name);
        if (!name.empty() && !hasWildcard(name)) candidates.emplace_back(name, request);
    }
    std::map<std::string, std::string> nearestOf;  // by name lowered: a request plausibly meant, or empty
    std::vector<Finding> found;
    for (const CopyReach& copy : timeline.copies) {
        const std::string name = lowered(copy.name);
        if (asked.count(name) != 0) continue;
        auto nearest = nearestOf.find(name);
        if (nearest == nearestOf.end()) {
            std::string best;
            std::size_t distance = 0;
            for (const auto& [candidate, request] : candidates) {
                if (extensionOf(candidate) != extensionOf(name)) continue;
                const std::size_t d = editDistance(name, candidate);
                if (best.empty() || d < distance) {
                    best = request;
                    distance = d;
                }
            }
            if (!best.empty() && !plausiblyMistyped(name, lowered(routedName(best)), distance)) best.clear();
            nearest = nearestOf.emplace(name, best).first;
        }
        found.push_back(Finding{copy.copy, "the game never asked for " + copy.name +
                                               (nearest->second.empty() ? std::string()
                                                                        : "; nearest it asked for: " + nearest->second)});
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
    std::vector<std::string> undated;
    for (const std::string& request : requests) {
        const std::string name = routedName(request);
        if (name.empty() || hasWildcard(name)) continue;
        const bool dated = std::any_of(timeline.copies.begin(), timeline.copies.end(),
                                       [&](const CopyReach& copy) { return sameIgnoringCase(copy.name, name); });
        if (!dated) undated.push_back(request);
    }
    return undated;
}
