#include "core/reload.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/report_text.h"
#include "core/settings_set.h"
#include "core/startup_notes.h"
#include "core/state.h"
#include "engine/atmosphere.h"
#include "host/records.h"
#include "platform/report.h"
#include "platform/settings_watch.h"

std::atomic<std::uint32_t> reloadAttention{0};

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
bool fingerprintKnown = false;
std::uint64_t takenFingerprint = 0;
// A change seen once: taken when the next look agrees.
bool settling = false;
std::uint64_t settlingFingerprint = 0;
SettingsSet settlingSet;
bool goneSaid = false, busySaid = false, unreadableSaid = false;
std::uint32_t busyLooks = 0;
bool baselineSeen = false;
char lines[4096];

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

void readSet(SettingsSet& set) {
    for (std::uint32_t i = 0; i < kSettingCount; ++i) {
        const SettingKey& key = kSettingKeys[i];
        if (i == kChancesSetting && set.values[kDamageSetting] == 0) {
            set.values[i] = 0;  // not read, as at start-up
            continue;
        }
        set.values[i] = platformSettingsProfileInt(key.section, key.key, key.defaultValue);
    }
    deriveSettings(set);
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

// The log's lines and the info line's notice for a set taken after `before`.
void describe(ReportText& text, const SettingsSet& before, const SettingsSet& after, char* notice) {
    std::uint32_t changed = 0;
    for (std::uint32_t i = 0; i < kSettingCount; ++i) changed += differs(before, after, i);
    const LocalTime now = platformLocalTime();
    reportLine(text, "reload: %04u-%02u-%02u %02u:%02u:%02u Tamrix.ini read again: %u setting%s changed", now.year,
               now.month, now.day, now.hour, now.minute, now.second, changed, changed == 1 ? "" : "s");
    for (std::uint32_t i = 0; i < kSettingCount; ++i)
        if (differs(before, after, i)) settingLine(text, before, after, i);

    std::snprintf(notice, kNoticeSize, "Tamrix.ini reloaded");
    if (differs(before, after, kTypeSetting)) {
        reportLine(text, "reload: [Engine] Type=%u is taken at the next creation of the player's aircraft",
                   after.values[kTypeSetting]);
        appendNotice(notice, ", engine type with the next aircraft");
    }
    bool restart = false;
    for (std::uint32_t i = 0; i < kSettingCount; ++i) {
        if (kSettingKeys[i].whenChanged != WhenChanged::Restart) continue;
        const auto setting = static_cast<SettingIndex>(i);
        if (!changesInstall(setting, installed.values[i], after.values[i])) continue;
        char value[16], atStart[16];
        shown(value, i, after.values[i]);
        shown(atStart, i, installed.values[i]);
        if (differs(before, after, i))
            reportLine(text, "reload: [%s] %s=%s needs a restart (start-up took %s); not applied",
                       kSettingKeys[i].section, kSettingKeys[i].key, value, atStart);
        appendNotice(notice, restart ? ", " : "; restart for ");
        appendNotice(notice, kSettingKeys[i].key);
        restart = true;
    }
}

void say(const char* what, std::uint32_t error = 0) {
    if (logLevel == 0) return;
    ReportText text{lines, sizeof lines, 0, false};
    const LocalTime now = platformLocalTime();
    char line[256];
    std::snprintf(line, sizeof line, what, error);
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
    reloadAttention.store(kReloadStartWatch, std::memory_order_release);
}

bool reloadWanted() { return wanted; }

void takeReloadedSettings(bool aircraftCreated) {
    const std::uint32_t attention = reloadAttention.load(std::memory_order_acquire);
    if (attention & kReloadStartWatch) {
        reloadAttention.fetch_and(~kReloadStartWatch);
        platformStartSettingsWatch(lookForReload);
    }
    if (attention & kReloadSetWaiting) {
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

void lookForReload() {
    // A set not yet taken (the game in its menus, no step): nothing is read
    // until it is, so that the file is not held for the writers' test at
    // every look meanwhile.
    if (handoverFull.load(std::memory_order_acquire)) return;
    const SettingsLook look = platformLookAtSettings(settling);
    if (look.kind == SettingsLook::Missing) {
        settling = false;
        fingerprintKnown = false;  // a file put back is read again, whatever it holds
        if (!goneSaid) say("Tamrix.ini is gone (deleted or renamed away): the settings stay as they are until it is back");
        goneSaid = true;
        return;
    }
    if (look.kind == SettingsLook::Busy) {
        // An editor amid its writes, or one that keeps the file locked.
        if (++busyLooks * kSettingsLookMs >= 1000 && !busySaid)
            say("Tamrix.ini is held open by another program: it is read again once that lets it go");
        busySaid = busySaid || busyLooks * kSettingsLookMs >= 1000;
        return;
    }
    if (look.kind == SettingsLook::Unreadable) {
        settling = false;
        if (!unreadableSaid) say("Tamrix.ini cannot be read (error %u): it is tried again", look.error);
        unreadableSaid = true;
        return;
    }
    goneSaid = busySaid = unreadableSaid = false;
    busyLooks = 0;
    if (fingerprintKnown && look.fingerprint == takenFingerprint) {
        settling = false;
        return;
    }
    SettingsSet read;
    readSet(read);
    if (!settling || look.fingerprint != settlingFingerprint || !sameSettings(read, settlingSet)) {
        settling = true;
        settlingFingerprint = look.fingerprint;
        settlingSet = read;
        return;
    }
    // Two looks agree, and no other program held the file open for writing.
    settling = false;
    fingerprintKnown = true;
    takenFingerprint = look.fingerprint;
    // The watch's first settled look at a file as start-up read it is no reload.
    const bool baseline = !baselineSeen;
    baselineSeen = true;
    if (baseline && sameSettings(read, lastTaken)) return;
    const SettingsSet before = lastTaken;
    lastTaken = read;

    ReportText text{lines, sizeof lines, 0, false};
    handover.set = read;
    describe(text, before, read, handover.notice);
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
    fingerprintKnown = settling = baselineSeen = goneSaid = busySaid = unreadableSaid = false;
    busyLooks = 0;
}
