#include "standin/settings_watch.h"

#include <fstream>
#include <sstream>
#include <string>

#include "core/startup.h"
#include "platform/platform.h"
#include "platform/settings_watch.h"
#include "standin/recorder.h"

namespace {

std::uint32_t starts = 0;
void (*givenLook)() = nullptr;
bool busy = false;
std::uint32_t error = 0;

std::string hostPath(const char* fileName) {
    std::string path(fileName);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

}  // namespace

std::uint32_t standinSettingsWatchStarts() { return starts; }
void (*standinSettingsLook())() { return givenLook; }
void setStandinSettingsBusy(bool value) { busy = value; }
void setStandinSettingsError(std::uint32_t value) { error = value; }

void resetStandinSettingsWatch() {
    starts = 0;
    givenLook = nullptr;
    busy = false;
    error = 0;
}

void platformResolveSettingsFile() {}

SettingsLook platformLookAtSettings(bool askWriters) {
    if (error != 0) return {SettingsLook::Unreadable, 0, error};
    if (busy && askWriters) return {SettingsLook::Busy, 0, 32};
    std::ifstream file(hostPath(standinSettingsFile()), std::ios::binary);
    if (!file) return {SettingsLook::Missing, 0, 2};
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::uint64_t fingerprint = 14695981039346656037ull;
    for (const char c : bytes.str()) fingerprint = (fingerprint ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return {SettingsLook::Read, fingerprint ^ bytes.str().size(), 0};
}

std::uint32_t platformSettingsProfileInt(const char* section, const char* key, std::int32_t defaultValue) {
    return platformProfileInt(section, key, defaultValue, kSettingsFile);
}

void platformStartSettingsWatch(void (*look)()) {
    ++starts;
    givenLook = look;
}
