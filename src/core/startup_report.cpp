/*
 * Composes the text of Tamrix.log from the start-up notes, the module's state and fresh queries to
 * the platform, then writes it and settles whether the file stays open. composeStartUpReport fixes
 * the order of the lines; reportStartUp creates the log before it and starts the request log and
 * the crash handlers after it. Patch groups are matched to their notes by the step's name, so the
 * names in kGroups must equal those start-up passes to TAMRIX_STEP.
 */
#include "core/startup_report.h"

#include <cstdio>
#include <cstring>

#include "core/exports.h"
#include "core/kept_crash.h"
#include "core/reload.h"
#include "core/startup.h"
#include "core/startup_notes.h"
#include "core/state.h"
#include "core/version_resource.h"
#include "dated/calendar.h"
#include "dated/date_directories.h"
#include "dated/route_log.h"
#include "host/addresses.h"
#include "host/patch_groups.h"
#include "host/patch_writer.h"
#include "platform/crash.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/report.h"
#include "tamrix_version.h"

namespace {

constexpr std::uint32_t kPathSize = 1024;

void firstLine(ReportText& text, std::uint32_t elapsedMs) {
    const LocalTime now = platformLocalTime();
    char executable[kPathSize];
    platformExecutablePath(executable, sizeof executable);
    // The release's four numbers, as the file's properties show them.
    reportLine(text, "Tamrix %s %04u-%02u-%02u %02u:%02u:%02u %s pid %u start-up %u ms", TAMRIX_FILE_VERSION, now.year, now.month, now.day, now.hour, now.minute, now.second, executable,
               platformProcessId(), elapsedMs);
}

void hostLine(ReportText& text) {
    if (hostImageMatches) return reportLine(text, "host: fits");
    // The tests below run from the most basic to the most specific: without readable headers the
    // machine means nothing, and the size is blamed only once machine and base are right.
    // kHostWritesEnd is exclusive, hence the 1 taken off for the last address.
    const MainImage image = platformMainImage();
    const char* prefix = "host: does not fit:";
    const char* suffix = "; nothing patched";
    if (image.base == 0)
        reportLine(text, "%s the main module's headers cannot be read%s", prefix, suffix);
    else if (image.machine != 0x14C)
        reportLine(text, "%s not a 32-bit image (machine 0x%X)%s", prefix, image.machine, suffix);
    else if (image.base != kHostImageBase)
        reportLine(text, "%s loaded at 0x%X, not at 0x%X%s", prefix, image.base, kHostImageBase, suffix);
    else
        reportLine(text, "%s an image of 0x%X bytes, too small to span the addresses up to 0x%X%s", prefix,
                   image.imageSize, kHostWritesEnd - 1, suffix);
}

void settingsLines(ReportText& text) {
    char path[kPathSize];
    platformFullPath(kSettingsFile, path, sizeof path);
    if (platformFileExists(kSettingsFile))
        reportLine(text, "settings: %s", path);
    else
        reportLine(text, "settings: none at %s; every setting at its default", path);

    const StartUpNotes& notes = startUpNotes();
    for (std::uint32_t i = 0; i < notes.settingCount; ++i) {
        // The second read uses the complement of the default, which can never equal it. With
        // default 10 it asks with -11: a missing key answers -11, which differs from the 10 noted,
        // and shows as "default"; a key written as 10 answers 10 again and shows as "file".
        const SettingNote& s = notes.settings[i];
        // Asked again with another default, a value from the file stays.
        const bool fromFile = platformProfileInt(s.section, s.key, ~s.defaultValue, kSettingsFile) == s.value;
        const char* shown = s.isSigned ? "%d" : "%u";
        // Sixteen bytes hold the longest 32-bit value, "-2147483648", with its terminator.
        char value[16], taken[16];
        std::snprintf(value, sizeof value, shown, s.value);
        std::snprintf(taken, sizeof taken, shown, s.taken);
        // A null reason means the value was taken as read. An empty one drops the explanation, as
        // in "Chances=100 (file: 250, taken as 100)"; a text is set before the last part, as in
        // "Pressure=760 (file: 0, gives no density; taken as 760)".
        if (s.why == nullptr)
            reportLine(text, "setting: [%s] %s=%s (%s)", s.section, s.key, value, fromFile ? "file" : "default");
        else
            reportLine(text, "setting: [%s] %s=%s (%s: %s, %s%staken as %s)", s.section, s.key, taken,
                       fromFile ? "file" : "default", value, s.why, s.why[0] != '\0' ? "; " : "", taken);
        // Chances has no note in this case, so the line accounts for its absence from the list.
        if (std::strcmp(s.key, "Damage") == 0 && s.value == 0)
            reportLine(text, "setting: [Engine] Chances not read ([Engine] Damage=0)");
    }
}

// The groups in start-up order, each with the setting that switches it.
struct Group {
    // The text TAMRIX_STEP makes of the routine's name; a renamed routine needs the same change
    // here.
    const char* step;
    const char* name;
    // Null, like key, for a step that runs whatever the settings are.
    const char* section;
    const char* key;
};
// A step without a row here is left out of the report, and patchGroupName returns null for it.
constexpr Group kGroups[] = {
    {"installAircraftHook", "aircraft hook", nullptr, nullptr},
    {"installInfoLinePatch", "info line", "System", "Info"},
    {"installUnjamHook", "jam clearing", "Gun", "Unjam"},
    {"installRearmTimePatch", "rearm time", "Gun", "TamrixDT"},
    {"installRearmPatch", "rearm timing", "Gun", "Tamrix"},
    {"installMotionHook", "motion hook", nullptr, nullptr},
    {"installMixtureKeyHooks", "mixture keys", nullptr, nullptr},
    {"installThrottleHook", "throttle hook", nullptr, nullptr},
    {"installLandingPatch", "landing", "System", "NoLandFM"},
    {"installFileRouting", "file routing", "System", "DateDir"},
    {"installCampaignStartPatches", "campaign start values", "System", "DateDir"},
    {"setDefaultCampaignDay", "default campaign day", "System", "DateDir"},
    {"installExtraSquadronPatches", "extra squadrons", "System", "ExtraSQs"},
    {"installFrontGunPatches", "front guns", "System", "FrontGuns"},
    {"installMaxPowerKey", "max-power key", nullptr, nullptr},
};

// Null means the step was never begun, which groupLines takes as its setting having left it out.
const StepNote* stepNote(const char* step) {
    const StartUpNotes& notes = startUpNotes();
    for (std::uint32_t i = 0; i < notes.stepCount; ++i)
        if (std::strcmp(notes.steps[i].step, step) == 0) return &notes.steps[i];
    return nullptr;
}

const SettingNote* settingNote(const char* section, const char* key) {
    const StartUpNotes& notes = startUpNotes();
    for (std::uint32_t i = 0; i < notes.settingCount; ++i)
        if (std::strcmp(notes.settings[i].section, section) == 0 && std::strcmp(notes.settings[i].key, key) == 0)
            return &notes.settings[i];
    return nullptr;
}

// Each group gets one outcome. Failure is tested before the write count, since a step may have
// written some bytes before a later write or flush failed.
void groupLines(ReportText& text) {
    for (const Group& group : kGroups) {
        const StepNote* step = stepNote(group.step);
        if (step == nullptr) {
            // A group without a setting has nothing to blame for a missing step and gets no line.
            // DateDir=0 gives three "not patched" lines, one for each group it switches.
            const SettingNote* setting = group.section ? settingNote(group.section, group.key) : nullptr;
            if (setting != nullptr)
                reportLine(text, setting->isSigned ? "not patched: %s ([%s] %s=%d)" : "not patched: %s ([%s] %s=%u)",
                           group.name, group.section, group.key, setting->value);
        } else if (step->failed || step->flushFailed) {
            reportLine(text, "failed: %s: %s at 0x%X (error %u)", group.name, step->failed ? "write" : "flush",
                       step->failedAt, step->error);
        } else if (step->writes == 0) {
            reportLine(text, "patched: %s (nothing written)", group.name);
        } else {
            // high is exclusive, so one write of 5 bytes at 0x401000 shows as 0x401000-0x401004.
            // With several writes the range spans from the lowest to the highest byte, and may
            // include bytes none of them touched.
            reportLine(text, step->writes == 1 ? "patched: %s 0x%X-0x%X" : "patched: %s 0x%X-0x%X (%u writes)",
                       group.name, step->low, step->high - 1, step->writes);
        }
    }
}

// The loaded module whose image holds an address.
struct Holder {
    // Set by the caller before the walk; findHolder fills in the other fields when a module
    // matches.
    HostAddr address;
    char name[260], path[kPathSize];
    HostAddr offset;
    bool found;
};

// Returns true to go on to the next module and false once the holder is found. The lower bound is
// tested first, so the unsigned subtraction cannot wrap.
bool findHolder(const LoadedModule& module, void* context) {
    auto& holder = *static_cast<Holder*>(context);
    if (holder.address < module.base || holder.address - module.base >= module.imageSize) return true;
    // Copies at most one byte less than the buffer and relies on the caller's zeroed Holder for
    // the terminator of a cut name.
    std::strncpy(holder.name, module.name, sizeof holder.name - 1);
    std::strncpy(holder.path, module.path, sizeof holder.path - 1);
    holder.offset = holder.address - module.base;
    holder.found = true;
    return false;
}

// Tells where routed calls end up, from what the import slot held. An empty slot and one holding
// the routed function itself share a case, because passing calls on to itself would never end.
// Otherwise the address is named as the KERNEL32 function, as a module and offset, or as a bare
// number.
void slotLine(ReportText& text, const char* function, HostAddr slotHeld, HostAddr routed) {
    const HostAddr held = routedInPlaceOfLogged(slotHeld);
    if (held == 0 || held == routed) {
        reportLine(text, "slot: %s held nothing%s; routed calls go on to the module's own KERNEL32.dll!%s", function,
                   held == 0 ? "" : " (the module's own routed call, from an earlier start-up)", function);
    } else if (held == platformKernelFunction(function)) {
        reportLine(text, "slot: %s held KERNEL32.dll!%s; routed calls go on to it", function, function);
    } else {
        Holder holder{};
        // Zeroed so that found starts false and both strings stay terminated after the copies.
        holder.address = held;
        platformForEachModule(findHolder, &holder);
        if (holder.found)
            reportLine(text, "slot: %s held %s+0x%X (%s); routed calls go on to it", function, holder.name,
                       holder.offset, holder.path);
        else
            reportLine(text, "slot: %s held 0x%X (in no loaded module); routed calls go on to it", function, held);
    }
}

bool digitsOnly(const char* name, std::uint32_t count) {
    // A shorter name fails at its terminator, which is below '0', so nothing past its end is read.
    for (std::uint32_t i = 0; i < count; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return name[count] == '\0';
}

// YYMMDD of a real calendar day (Gregorian, 1900 to 1999).
bool isDateName(const char* name) {
    // Must come first: two() turns characters into numbers without checking them.
    if (!digitsOnly(name, 6)) return false;
    const auto two = [&](int at) { return static_cast<std::uint32_t>((name[at] - '0') * 10 + name[at + 1] - '0'); };
    // "440229" gives 1944, 2 and 29.
    const std::uint32_t year = 1900 + two(0), month = two(2), day = two(4);
    // Also keeps month - 1 inside kDays below.
    if (month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr std::uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // February 1944 allows 28 + 1 days, so "440229" is a date and "430229" is not. 1900 divides by
    // 100 but not by 400, so it gets no leap day.
    return day <= kDays[month - 1] + (month == 2 && leap ? 1u : 0u);
}

// A name FindFirstFileA listed, in the ANSI code page, as the log writes it.
struct ListedName {
    // One byte of an ANSI code page can need three in UTF-8, as the euro sign does.
    char text[3 * kListedNameSize];
    // Used as a temporary inside a reportLine call, where text stays valid until the call has
    // returned.
    explicit ListedName(const char* ansi) { platformUtf8OfAnsi(ansi, text, sizeof text); }
};

// The listing once more, as scanDateDirectories takes it, for what it left
// out or what will surprise.
void datesLines(ReportText& text) {
    reportLine(text, "dates: %u date director%s listed; default campaign day %04u-%02u-%02u", dateDirCount,
               dateDirCount == 1 ? "y" : "ies",
               kDefaultCampaignDate.year, kDefaultCampaignDate.month, kDefaultCampaignDate.day);
    ListedEntry entry;
    const WinHandle listing = platformListFirst("date\\*", &entry);
    // Without a listing, the count line above is all that is written about dates.
    if (listing == invalidHandle()) return;
    // Counts only the names that pass the filters below, so dropped ones use up no capacity.
    std::uint32_t taken = 0;
    char greatest[kListedNameSize] = "";
    do {
        // Passes over plain files, "." and "..", and every other name that begins with a dot.
        if ((entry.attributes & kDirectoryAttribute) == 0 || entry.name[0] == '.') continue;
        // Tested before the length, so once the table is full even an overlong name is reported as
        // beyond the capacity.
        if (taken == kDateDirCapacity) {
            reportLine(text, "dates: \"%s\" dropped (beyond %u)", ListedName(entry.name).text, kDateDirCapacity);
            continue;
        }
        if (std::strlen(entry.name) > kLongestDateDirName) {
            reportLine(text, "dates: \"%s\" dropped (too long)", ListedName(entry.name).text);
            continue;
        }
        ++taken;
        // Only a remark: the name still counts as taken and takes part in the order check.
        if (!isDateName(entry.name)) reportLine(text, "dates: \"%s\" is no date", ListedName(entry.name).text);
        // greatest is the highest name so far in byte order, and starts empty so that the first
        // name passes. After "440101", the name "431231" is reported and greatest stays, so
        // "440201" then passes.
        if (std::strcmp(entry.name, greatest) < 0)
            reportLine(text, "dates: \"%s\" stops the walk early (listed after \"%s\")", ListedName(entry.name).text,
                       ListedName(greatest).text);
        else
            std::strcpy(greatest, entry.name);
    } while (platformListNext(listing, &entry));
    platformListClose(listing);
}

bool moduleLine(const LoadedModule& module, void* context) {
    auto& text = *static_cast<ReportText*>(context);
    FileVersion version;
    if (moduleFileVersion(module.image, module.imageSize, &version))
        reportLine(text, "module: %s %s %u.%u.%u.%u", module.name, module.path, version[0], version[1],
                   version[2], version[3]);
    else
        reportLine(text, "module: %s %s", module.name, module.path);
    // Ends the walk once the text is full, as further lines would have no room.
    return !text.full;
}

}  // namespace

// The name returned is a literal of the table, so callers may keep the pointer.
const char* patchGroupName(const char* step) {
    for (const Group& group : kGroups)
        if (std::strcmp(group.step, step) == 0) return group.name;
    return nullptr;
}

namespace {

// Judged by the step's note, so it is false with DateDir=0.
bool routingInstalled() { return stepNote("installFileRouting") != nullptr; }

// Shared by all reports: composing another overwrites the last.
char reportBytes[kReportCapacity];

}  // namespace

void composeStartUpReport(ReportText& text, std::uint32_t elapsedMs) {
    firstLine(text, elapsedMs);
    keptCrashLines(text);
    hostLine(text);
    settingsLines(text);
    // Outside the host, hostLine has already said that nothing was patched, so the groups and
    // slots are left out. The date directories depend on the routing step alone and are listed
    // either way.
    if (hostImageMatches) groupLines(text);
    if (hostImageMatches && routingInstalled()) {
        slotLine(text, "FindFirstFileA", findFirstFileSlotHeld, moduleAddress(&RoutedFindFirstFileA));
        slotLine(text, "CreateFileA", createFileSlotHeld, moduleAddress(&RoutedCreateFileA));
    }
    if (routingInstalled()) datesLines(text);
    platformForEachModule(moduleLine, &text);
}

// Without a log file nothing is composed and no crash handlers are installed here. After the
// report the file stays open if the crash handlers went in, the request log began or a reload is
// wanted; otherwise it is closed.
void reportStartUp(std::uint32_t log, std::uint32_t elapsedMs) {
    // Open for appends whatever the Log: a crash later writes its block there.
    if (keepCrashesAndCreateLog(true) == nullptr) return;
    ReportText text{reportBytes, sizeof reportBytes, 0, false};
    composeStartUpReport(text, elapsedMs);
    // Requests are logged only with Log=2, in the host, and with the routing step run.
    const bool requests = log == 2 && hostImageMatches && routingInstalled();
    const bool written = platformLogAppend(text.bytes, text.length);
    // The order of the tests matters: beginRouteLog is called only after the report has been
    // written, and gets the report's length.
    const bool routesLogged = written && requests && beginRouteLog(text.length);
    // Calls are sent through the log only once it has begun; the slots' earlier holders are handed
    // on so calls can still reach them.
    if (routesLogged) routeThroughLog(findFirstFileSlotHeld, createFileSlotHeld);
    // Handlers only in the host: a process that is not it gets nothing of the module's.
    if (written && hostImageMatches && platformInstallCrashReport()) return;
    // Reloads while the game runs write their lines after the report.
    if (!routesLogged && !reloadWanted()) platformLogClose();
}
