#include "core/reload.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/profile_scan.h"
#include "core/report_text.h"
#include "core/settings_set.h"
#include "core/startup_notes.h"
#include "core/state.h"
#include "engine/atmosphere.h"
#include "host/records.h"
#include "platform/report.h"
#include "platform/settings_watch.h"

std::atomic<std::uint32_t> reloadAttention{0};
bool reloadNotesSteps = false;
std::int32_t lastStepClockMs = kNoStepYet;

namespace {

constexpr std::uint32_t kNoticeSize = 160;

// A set as the watch hands it to the host's thread.
struct Handover {
    SettingsSet set;
    char notice[kNoticeSize];
};

// ---- The watch's own (its thread, or a test's) -------------------------------

bool wanted = false;
std::uint32_t logLevel = 0;
SettingsSet installed;  // what start-up took: what is patched
SettingsSet lastTaken;  // the file's values as last taken (start-up's at first)
// The file as last taken: its size and time, and its bytes' fingerprint.
bool takenFactsKnown = false, fingerprintKnown = false;
SettingsFacts takenFacts{};
std::uint64_t takenFingerprint = 0;
// A change seen: its size and time, the looks they have stayed so, and the
// first of the two reads that must agree.
bool settling = false, readOnce = false;
// The file taken was written so recently that it is read once more later.
bool confirmWanted = false;
SettingsFacts settlingFacts{};
std::uint32_t quietLooks = 0;
std::uint64_t readFingerprint = 0;
bool goneSaid = false, busySaid = false, unreadableSaid = false, tooLargeSaid = false;
std::uint32_t busyLooks = 0;
bool baselineSeen = false;
char lines[4096];
// The file's bytes, one more than are taken so that a longer file shows,
// and its text.
unsigned char fileBytes[kSettingsFileMost + 1];
char16_t fileUnits[kSettingsFileMost + 1];

// ---- Handed over: filled by the watch while handoverFull is false, read by
// the host's thread while it is true.
Handover handover;
std::atomic<bool> handoverFull{false};

// ---- The host's thread's ----------------------------------------------------

std::uint32_t waitingEngineType = 0;
// The notice in two buffers, so that an info line drawn on another thread
// while the next one is written reads the last whole one.
char notices[2][kNoticeSize];
std::atomic<std::uint32_t> noticeShown{0};  // 0 none, else the buffer + 1
std::atomic<std::int32_t> noticeFromMs{0};

// Every setting from the file's text, as start-up reads it.
void readSet(std::u16string_view text, SettingsSet& set) {
    for (std::uint32_t i = 0; i < kSettingCount; ++i) {
        const SettingKey& key = kSettingKeys[i];
        if (i == kChancesSetting && set.values[kDamageSetting] == 0) {
            set.values[i] = 0;  // not read, as at start-up
            continue;
        }
        const std::optional<std::u16string_view> value = profileValueText(text, key.section, key.key);
        const std::optional<std::uint32_t> read = value ? profileValueInt(*value) : std::nullopt;
        set.values[i] = read ? *read : static_cast<std::uint32_t>(key.defaultValue);
    }
    deriveSettings(set);
}

std::uint64_t fingerprintOf(const unsigned char* bytes, std::uint32_t length) {
    std::uint64_t fingerprint = 14695981039346656037ull;  // FNV-1a
    for (std::uint32_t i = 0; i < length; ++i) fingerprint = (fingerprint ^ bytes[i]) * 1099511628211ull;
    return fingerprint ^ length;
}

// What start-up read, from its notes.
void startUpSet(SettingsSet& set) {
    const StartUpNotes& notes = startUpNotes();
    for (std::uint32_t i = 0; i < kSettingCount; ++i) {
        set.values[i] = static_cast<std::uint32_t>(kSettingKeys[i].defaultValue);
        for (std::uint32_t n = 0; n < notes.settingCount; ++n)
            if (std::strcmp(notes.settings[n].section, kSettingKeys[i].section) == 0 &&
                std::strcmp(notes.settings[n].key, kSettingKeys[i].key) == 0)
                set.values[i] = notes.settings[n].value;
    }
    deriveSettings(set);
}

bool differs(const SettingsSet& a, const SettingsSet& b, std::uint32_t i) {
    return a.values[i] != b.values[i] || (i == kChancesSetting && a.chancesRead != b.chancesRead);
}

// A value as the module takes it, and why that is not the file's.
std::uint32_t takenValue(const SettingsSet& set, std::uint32_t i, const char** why) {
    *why = nullptr;
    const std::uint32_t value = set.values[i];
    std::uint32_t taken = value;
    if (i == kChancesSetting) taken = static_cast<std::uint32_t>(set.chances), *why = "";
    if (i == kTemperatureSetting)
        taken = static_cast<std::uint32_t>(static_cast<std::int32_t>(set.seaLevelTemperature)),
        *why = "gives no absolute temperature aloft";
    if (i == kPressureSetting) taken = value != 0 ? value : 760, *why = "gives no density";
    if (i == kLogSetting) taken = set.log, *why = "";
    if (taken == value) *why = nullptr;
    return taken;
}

void shown(char (&out)[16], std::uint32_t i, std::uint32_t value) {
    std::snprintf(out, sizeof out, kSettingKeys[i].isSigned ? "%d" : "%u", value);
}

void settingLine(ReportText& text, const SettingsSet& before, const SettingsSet& after, std::uint32_t i) {
    const SettingKey& key = kSettingKeys[i];
    if (i == kChancesSetting && !after.chancesRead)
        return reportLine(text, "setting: [Engine] Chances not read ([Engine] Damage=0)");
    const char* why;
    const char* wasWhy;
    char value[16], taken[16], was[16];
    shown(value, i, after.values[i]);
    shown(taken, i, takenValue(after, i, &why));
    if (i == kChancesSetting && !before.chancesRead)
        std::snprintf(was, sizeof was, "not read");
    else
        shown(was, i, takenValue(before, i, &wasWhy));
    if (why == nullptr)
        reportLine(text, "setting: [%s] %s=%s (was %s)", key.section, key.key, value, was);
    else
        reportLine(text, "setting: [%s] %s=%s (file: %s, %s%staken as %s; was %s)", key.section, key.key, taken, value,
                   why, why[0] != '\0' ? "; " : "", taken, was);
}

void appendNotice(char* notice, const char* part) {
    const std::size_t length = std::strlen(notice);
    std::snprintf(notice + length, kNoticeSize - length, "%s", part);
}

bool needsRestart(std::uint32_t i) { return kSettingKeys[i].whenChanged == WhenChanged::Restart; }

// Whether the file's value of a setting that needs a restart differs from
// what start-up installed.
bool restartPending(const SettingsSet& set, std::uint32_t i) {
    return needsRestart(i) && changesInstall(static_cast<SettingIndex>(i), installed.values[i], set.values[i]);
}

// The log's lines and the info line's notice for a set taken after `before`:
// the count and the lines of what is taken; then, against what start-up
// installed, each setting that needs a restart for its value in the file
// (changed now or still waiting), and each one changed back.
void describe(ReportText& text, const SettingsSet& before, const SettingsSet& after, char* notice) {
    std::uint32_t changed = 0, notApplied = 0;
    for (std::uint32_t i = 0; i < kSettingCount; ++i) {
        if (!differs(before, after, i)) continue;
        changed += !needsRestart(i);
        notApplied += restartPending(after, i);
    }
    const LocalTime now = platformLocalTime();
    char notAppliedText[48] = "";
    if (notApplied != 0) std::snprintf(notAppliedText, sizeof notAppliedText, ", %u not applied until a restart", notApplied);
    reportLine(text, "reload: %04u-%02u-%02u %02u:%02u:%02u Tamrix.ini read again: %u setting%s changed%s", now.year,
               now.month, now.day, now.hour, now.minute, now.second, changed, changed == 1 ? "" : "s", notAppliedText);
    for (std::uint32_t i = 0; i < kSettingCount; ++i)
        if (!needsRestart(i) && differs(before, after, i)) settingLine(text, before, after, i);

    std::snprintf(notice, kNoticeSize, "Tamrix.ini reloaded");
    if (differs(before, after, kTypeSetting)) {
        reportLine(text, "reload: [Engine] Type=%u is taken at the next creation of the player's aircraft",
                   after.values[kTypeSetting]);
        appendNotice(notice, ", engine type with the next aircraft");
    }
    bool restart = false;
    for (std::uint32_t i = 0; i < kSettingCount; ++i) {
        if (!needsRestart(i)) continue;
        const SettingKey& key = kSettingKeys[i];
        char value[16], atStart[16];
        shown(value, i, after.values[i]);
        shown(atStart, i, installed.values[i]);
        if (!restartPending(after, i)) {
            if (!differs(before, after, i)) continue;
            if (restartPending(before, i))
                reportLine(text, "reload: [%s] %s=%s is what start-up took again: no restart needed for it",
                           key.section, key.key, value);
            else
                reportLine(text, "reload: [%s] %s=%s installs what start-up's %s did: no restart needed for it",
                           key.section, key.key, value, atStart);
            continue;
        }
        reportLine(text, "reload: [%s] %s=%s %sneeds a restart (start-up took %s); not applied", key.section, key.key,
                   value, differs(before, after, i) ? "" : "still ", atStart);
        appendNotice(notice, restart ? ", " : "; restart for ");
        appendNotice(notice, key.key);
        restart = true;
    }
}

__attribute__((format(printf, 1, 2))) void say(const char* format, ...) {
    if (logLevel == 0) return;
    ReportText text{lines, sizeof lines, 0, false};
    const LocalTime now = platformLocalTime();
    char line[256];
    va_list values;
    va_start(values, format);
    std::vsnprintf(line, sizeof line, format, values);
    va_end(values);
    reportLine(text, "reload: %04u-%02u-%02u %02u:%02u:%02u %s", now.year, now.month, now.day, now.hour, now.minute,
               now.second, line);
    platformLogAppend(text.bytes, text.length);
}

template <class T>
void storeWhole(T& variable, T value) {
    std::atomic_ref<T>(variable).store(value, std::memory_order_relaxed);
}

// On the host's thread, between two steps: every value at once. Each
// exported variable is one aligned store, so a reader elsewhere sees its
// old value or its new one.
void apply(const Handover& taken) {
    const SettingsSet& set = taken.set;
    windVelocity = static_cast<std::int32_t>(set.values[kVelocitySetting]);
    windAngle = static_cast<std::int32_t>(set.values[kAngleSetting]);
    windFpsSin = set.windFpsSin;
    windFpsCos = set.windFpsCos;
    storeWhole(rotary_constant, set.values[kRotarySetting]);
    storeWhole(stationary_constant, set.values[kStationarySetting]);
    storeWhole(seaLevelTemperature, set.seaLevelTemperature);
    storeWhole(seaLevelPressure, set.seaLevelPressure);
    seaLevelDensity = set.seaLevelDensity;
    forgetDensityRatio();
    // The max-power ramp's constant follows the chance, as at a start-up.
    if (damageChance != set.damageChance) maxPowerBaselineComputed = false;
    damageChance = set.damageChance;
    waitingEngineType = set.values[kTypeSetting];
    if (waitingEngineType != engine_type)
        reloadAttention.fetch_or(kReloadTypeWaiting);
    else
        reloadAttention.fetch_and(~kReloadTypeWaiting);

    const std::uint32_t next = noticeShown.load(std::memory_order_relaxed) == 1 ? 2 : 1;
    std::memcpy(notices[next - 1], taken.notice, kNoticeSize);
    noticeFromMs.store(hostClockMs(), std::memory_order_relaxed);
    noticeShown.store(next, std::memory_order_release);
}

}  // namespace

void prepareReload(std::uint32_t log) {
    wanted = true;
    logLevel = log;
    startUpSet(installed);
    lastTaken = installed;
    platformResolveSettingsFile();
    lastStepClockMs = kNoStepYet;
    reloadNotesSteps = true;
    reloadAttention.store(kReloadStartWatch, std::memory_order_release);
}

bool reloadWanted() { return wanted; }

void takeReloadedSettings(bool aircraftCreated, bool frameBegins) {
    const std::uint32_t attention = reloadAttention.load(std::memory_order_acquire);
    if (attention & kReloadStartWatch) {
        reloadAttention.fetch_and(~kReloadStartWatch);
        std::uint32_t error = 0;
        if (!platformStartSettingsWatch(lookForReload, error))
            say("the watch of Tamrix.ini could not be started (error %u): it is not read again until the game "
                "starts again",
                error);
    }
    // Only at the first step of a frame is a set taken, so that every body
    // of a frame is stepped with the same one.
    if ((attention & kReloadSetWaiting) && frameBegins) {
        reloadAttention.fetch_and(~kReloadSetWaiting);
        if (handoverFull.load(std::memory_order_acquire)) {
            apply(handover);
            handoverFull.store(false, std::memory_order_release);
        }
    }
    if (aircraftCreated && (reloadAttention.load(std::memory_order_acquire) & kReloadTypeWaiting)) {
        storeWhole(engine_type, waitingEngineType);
        reloadAttention.fetch_and(~kReloadTypeWaiting);
    }
}

namespace {

// The file is gone, or cannot be seen: what was taken stays.
void lostSight(const SettingsFacts& facts) {
    settling = false;
    if (facts.kind == SettingsFacts::Missing) {
        // A file put back is read again, whatever it holds.
        takenFactsKnown = fingerprintKnown = false;
        if (!goneSaid)
            say("Tamrix.ini is gone (deleted or renamed away): the settings stay as they are until it is back");
        goneSaid = true;
        return;
    }
    if (!unreadableSaid) say("Tamrix.ini cannot be read (error %u): it is tried again", facts.error);
    unreadableSaid = true;
}

// Whether the file has changed and then kept its size and time for the
// quiet looks; a new change starts the count again.
bool quietAfterAChange(const SettingsFacts& facts) {
    if (takenFactsKnown && facts == takenFacts && !settling) {
        if (!confirmWanted || facts.ageMs < kReloadTimeStepMs) return false;
        // Read as though the bytes taken were the first read of a change.
        confirmWanted = false;
        settling = readOnce = true;
        settlingFacts = facts;
        quietLooks = kReloadQuietLooks;
        readFingerprint = takenFingerprint;
        return true;
    }
    if (!settling || !(facts == settlingFacts)) {
        settling = true;
        readOnce = false;
        settlingFacts = facts;
        quietLooks = 0;
        return false;
    }
    if (quietLooks < kReloadQuietLooks) ++quietLooks;
    return quietLooks >= kReloadQuietLooks;
}

void tooLarge(std::uint64_t size) {
    settling = false;
    takenFactsKnown = false;  // looked at again once it changes back
    if (tooLargeSaid) return;
    tooLargeSaid = true;
    const std::uint64_t kilobytes = size / 1024;
    say("Tamrix.ini is %u KB, far more than a settings file holds: it is not read again while it is over %u KB",
        static_cast<std::uint32_t>(kilobytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : kilobytes), kSettingsFileMost / 1024);
}

}  // namespace

void lookForReload() {
    // A set not yet taken (the game in its menus, no step): nothing is read
    // until it is.
    if (handoverFull.load(std::memory_order_acquire)) return;
    const SettingsFacts facts = platformSettingsFacts();
    if (facts.kind != SettingsFacts::Present) return lostSight(facts);
    goneSaid = unreadableSaid = false;
    if (facts.size > kSettingsFileMost) return tooLarge(facts.size);
    tooLargeSaid = false;
    if (!quietAfterAChange(facts)) return;

    const SettingsRead read = platformReadSettings(fileBytes, sizeof fileBytes);
    if (read.kind == SettingsRead::Busy) {
        // Held by another program that lets no one read it meanwhile.
        if (++busyLooks * kSettingsLookMs >= 1000 && !busySaid)
            say("Tamrix.ini is held open by another program: it is read again once that lets it go");
        busySaid = busySaid || busyLooks * kSettingsLookMs >= 1000;
        return;
    }
    if (read.kind != SettingsRead::Read) {
        return lostSight({read.kind == SettingsRead::Missing ? SettingsFacts::Missing : SettingsFacts::Unreadable, 0,
                          0, read.error, 0});
    }
    busySaid = false;
    busyLooks = 0;
    if (read.length > kSettingsFileMost) return tooLarge(read.length);  // grown since its size was seen
    const std::uint64_t fingerprint = fingerprintOf(fileBytes, read.length);
    if (!readOnce || fingerprint != readFingerprint) {
        readOnce = true;
        readFingerprint = fingerprint;
        return;
    }
    // Two reads a look apart agree, the size and time unchanged all along.
    settling = false;
    takenFactsKnown = true;
    takenFacts = facts;
    confirmWanted = facts.ageMs < kReloadTimeStepMs;
    if (fingerprintKnown && fingerprint == takenFingerprint) return;  // saved again as it was
    fingerprintKnown = true;
    takenFingerprint = fingerprint;
    const std::size_t units = decodeProfileUnits(
        std::string_view(reinterpret_cast<const char*>(fileBytes), read.length), fileUnits, kSettingsFileMost + 1);
    SettingsSet set;
    readSet(std::u16string_view(fileUnits, units), set);
    // The watch's first settled look at a file as start-up read it is no reload.
    const bool baseline = !baselineSeen;
    baselineSeen = true;
    if (baseline && sameSettings(set, lastTaken)) return;
    const SettingsSet before = lastTaken;
    lastTaken = set;

    ReportText text{lines, sizeof lines, 0, false};
    handover.set = set;
    describe(text, before, set, handover.notice);
    handoverFull.store(true, std::memory_order_release);
    reloadAttention.fetch_or(kReloadSetWaiting, std::memory_order_release);
    if (logLevel != 0) platformLogAppend(text.bytes, text.length);
}

const char* reloadNotice() {
    const std::uint32_t shownIndex = noticeShown.load(std::memory_order_acquire);
    if (shownIndex == 0) return nullptr;
    const auto since = static_cast<std::uint32_t>(hostClockMs() - noticeFromMs.load(std::memory_order_relaxed));
    return since < static_cast<std::uint32_t>(kReloadNoticeMs) ? notices[shownIndex - 1] : nullptr;
}

void forgetReload() {
    reloadAttention.store(0);
    handoverFull.store(false);
    noticeShown.store(0);
    wanted = false;
    logLevel = 0;
    takenFactsKnown = fingerprintKnown = settling = readOnce = confirmWanted = baselineSeen = false;
    goneSaid = busySaid = unreadableSaid = tooLargeSaid = reloadNotesSteps = false;
    lastStepClockMs = kNoStepYet;
    busyLooks = quietLooks = 0;
}
