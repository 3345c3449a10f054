// The stand-in host's demo sortie (make demo): Tamrix.dll, given on the
// command line, is loaded into the stand-in host image and flown through the
// patched code the way the host reaches it: creation of the player's
// aircraft, a climb to 15000 feet, throttle and mixture changes, max power,
// a gun jam, campaign-dated file opens through the host's CreateFileA import
// slot, and the cockpit info line every 30 seconds of host time.
//
// A DLL that lacks one of the patches says so and the demo goes on without it.
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/addresses.h"
#include "host/memory.h"
#include "support/motion_records.h"
#include "support/player_aircraft.h"
#include "win32/stand_in_host.h"

namespace {

constexpr int kStepsPerSecond = 30;
constexpr int kSortieSeconds = 660;
constexpr float kTimeStep = 1.0f / kStepsPerSecond;
// Seconds the host waits for the jam to clear: 25 rolls of one in ten.
constexpr int kJamPatience = 50;

// Sites this demo enters beyond the engine's, and where the host goes on.
constexpr HostAddr kInfoSite = 0x4664CD, kInfoContinuation = 0x4664D2;
constexpr HostAddr kInfoPushSite = 0x4664F5, kInfoPushContinuation = 0x4664FE;
constexpr HostAddr kJamSite = 0x5078A7, kJamClears = 0x5078E7, kJamStays = 0x5078EE;

// The demo's own records, after the ones the stand-in host lays out.
constexpr HostAddr kGunOne = kMotionRecordsEnd + 0x800;
constexpr HostAddr kGunTwo = kMotionRecordsEnd + 0x900;
constexpr HostAddr kCampaign = kMotionRecordsEnd + 0xA00;

const char* const kSettings =
    "[Engine]\r\nType=3\r\nChances=100\r\n[Wind]\r\nVelocity=15\r\nAngle=60\r\n[Gun]\r\nTamrixDT=5\r\n";

// What the sortie does at a second of host time.
double altitudeAt(double t) {
    if (t < 10) return 0;
    if (t < 250) return (t - 10) / 240 * 15000;
    if (t < 540) return 15000;
    if (t < 640) return 15000 - (t - 540) / 100 * 12000;
    return 3000;
}

// The first byte each patch writes at its site.
bool patched(HostAddr site, std::uint8_t firstByte) { return hostRead<std::uint8_t>(site) == firstByte; }

std::uint32_t enter(HostAddr site, HostAddr esi, float timeStep = 0.0f, float height = 0.0f) {
    HostSiteEntry entry = siteEntry(site, esi, 0, timeStep, height);
    enterHostSite(&entry);
    if (entry.espDrift != 0) {
        std::printf("the handler behind site 0x%06X left the host's stack off by %d bytes\n", site, entry.espDrift);
        std::exit(1);
    }
    return entry.eax;
}

// Host code after a site, where the stand-in host has none of its own yet.
void placeContinuation(HostAddr at, const std::uint8_t* code, std::uint32_t length) {
    if (hostRead<std::uint8_t>(at) != 0) return;
    std::memcpy(reinterpret_cast<void*>(std::uintptr_t{at}), code, length);
}

void placeContinuations() {
    const std::uint8_t ret[] = {0xC3};
    const std::uint8_t popEaxRet[] = {0x58, 0xC3};
    // mov eax, <its own address>; ret: the jam stub's two ways on tell themselves apart.
    const std::uint8_t clears[] = {0xB8, 0xE7, 0x78, 0x50, 0x00, 0xC3};
    const std::uint8_t stays[] = {0xB8, 0xEE, 0x78, 0x50, 0x00, 0xC3};
    placeContinuation(kInfoContinuation, ret, sizeof ret);
    placeContinuation(kInfoPushContinuation, popEaxRet, sizeof popEaxRet);
    placeContinuation(kJamClears, clears, sizeof clears);
    placeContinuation(kJamStays, stays, sizeof stays);
}

void writeFile(const char* path, const char* text) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return;
    std::fputs(text, file);
    std::fclose(file);
}

// The host's data file and two campaign-dated copies of it.
void layOutDateFolders() {
    CreateDirectoryA("data", nullptr);
    CreateDirectoryA("date", nullptr);
    CreateDirectoryA("date\\180601", nullptr);
    CreateDirectoryA("date\\181101", nullptr);
    writeFile("data\\plane.dat", "the host's own plane.dat");
    writeFile("date\\180601\\plane.dat", "plane.dat of 1 June 1918");
    writeFile("date\\181101\\plane.dat", "plane.dat of 1 November 1918");
}

// Opens a file the way the host does, through its CreateFileA import slot,
// and reads what it got.
std::string openThroughHost(const char* path) {
    using CreateFileFn = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    const auto createFile = reinterpret_cast<CreateFileFn>(std::uintptr_t{hostRead<HostAddr>(kHostCreateFileSlot)});
    HANDLE file = createFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(cannot open)";
    char text[128] = {};
    DWORD got = 0;
    ReadFile(file, text, sizeof text - 1, &got, nullptr);
    CloseHandle(file);
    return std::string(text, got);
}

// The info line as the host would draw it: the routine's entry calls the
// module, and its later push hands over the text address it shows.
bool infoLine(std::string& line) {
    if (!patched(kInfoSite, 0xE9) || !patched(kInfoPushSite, 0x8D)) return false;
    enter(kInfoSite, 0);
    const auto* text = reinterpret_cast<const unsigned char*>(std::uintptr_t{enter(kInfoPushSite, 0)});
    line.clear();
    for (; *text != 0; ++text) {
        if (*text == 176) line += "\xC2\xB0";  // the degree sign, Windows-1252 to UTF-8
        else line += static_cast<char>(*text);
    }
    return !line.empty();
}

void printClock(int seconds) { std::printf("[%2d:%02d] ", seconds / 60, seconds % 60); }

// The info line now, when the DLL builds one.
void showInfoLine(int seconds) {
    std::string line;
    if (!infoLine(line)) return;
    printClock(seconds);
    std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 4096);
    if (argc != 2) {
        std::printf("usage: demo_host PATH\\TO\\Tamrix.dll\n");
        return 2;
    }
    const DWORD startedMs = GetTickCount();

    prepareStandInHost();
    placeContinuations();
    // The host's own import slots hold the kernel's functions until the module replaces them.
    hostWrite<HostAddr>(kHostCreateFileSlot, static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(&CreateFileA)));
    hostWrite<HostAddr>(kHostFindFirstFileSlot,
                        static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(&FindFirstFileA)));
    // Two guns of 500 rounds on the player's aircraft.
    hostWrite<HostAddr>(kPlayerAircraft + kAircraftFirstGun, kGunOne);
    hostWrite<HostAddr>(kPlayerAircraft + kAircraftSecondGun, kGunTwo);
    hostWrite<float>(kGunOne + kGunRounds, 500.0f);
    hostWrite<float>(kGunTwo + kGunRounds, 500.0f);
    layOutDateFolders();
    writeTamrixIni(kSettings);

    std::printf("Tamrix demo: %s in the stand-in host, settings:\n  %s\n", argv[1],
                "Engine Type=3 (rotary, air lever) Chances=100, Wind 15 knots, drift toward 60 degrees, TamrixDT=5");
    HMODULE module = LoadLibraryA(argv[1]);
    writeTamrixIni("");
    if (module == nullptr) {
        std::printf("cannot load %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    const auto getVersion = reinterpret_cast<std::int32_t(WINAPI*)()>(GetProcAddress(module, "getVersion"));
    const auto* fuelMix = reinterpret_cast<const float*>(GetProcAddress(module, "fuel_mix"));
    const auto* maxPowerOn = reinterpret_cast<const std::int32_t*>(GetProcAddress(module, "maxPowerOn"));
    if (!getVersion || !fuelMix || !maxPowerOn) {
        std::printf("%s lacks the module's exports\n", argv[1]);
        return 1;
    }
    std::printf("Loaded Tamrix version %d.\n", getVersion());
    if (!patched(kAircraftSite, 0xB8) || !patched(kMotionSite, 0x54) || !patched(kThrottleSite, 0x56) ||
        !patched(kDecreaseMixtureSite, 0xB8) || !patched(kMaxPowerCave, 0xB8)) {
        std::printf("The DLL did not patch the host's engine sites; nothing to fly.\n");
        return 1;
    }
    const bool infoPatched = patched(kInfoSite, 0xE9);
    const bool jamPatched = patched(kJamSite, 0x8B);
    const bool routing = hostRead<HostAddr>(kHostCreateFileSlot) !=
                         static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(&CreateFileA));
    if (!infoPatched) std::printf("note: this DLL does not patch the info-line routine; the demo shows its own figures\n");
    if (!jamPatched) std::printf("note: this DLL does not patch the jam handling; the jam will not clear\n");
    if (!routing) std::printf("note: this DLL does not route the host's file opens; they get the host's own files\n");

    std::printf("[ 0:00] campaign day %d (1 July 1918 is 2421775): the host opens data\\plane.dat and gets \"%s\"\n",
                hostRead<std::int32_t>(kHostDefaultCampaignDay), openThroughHost("data\\plane.dat").c_str());

    const auto throttleTo = [](float axis) {
        setThrottleEventAxis(axis);
        enter(kThrottleSite, kInputEvent);
    };
    const auto keys = [](HostAddr site, int count) {
        for (int i = 0; i < count; ++i) enter(site, 0);
    };
    enter(kAircraftSite, 0);
    throttleTo(0.0f);
    std::printf("[ 0:00] aircraft created, full throttle; climbing to 15000 ft\n");

    int damageEvents = 0, infoLines = 0, jamClearedAt = -1, jamStartedAt = -1;
    float peakOutput = 0.0f;
    for (int step = 0; step <= kSortieSeconds * kStepsPerSecond; ++step) {
        const int second = step / kStepsPerSecond;
        const bool onSecond = step % kStepsPerSecond == 0;
        const auto clockMs = static_cast<std::int32_t>(static_cast<std::int64_t>(step) * 1000 / kStepsPerSecond);
        setHostClockMs(clockMs);
        const auto height = static_cast<float>(altitudeAt(static_cast<double>(step) / kStepsPerSecond));
        setPlayerAltitude(height);

        if (onSecond) {
            switch (second) {
            case 130:
                keys(kDecreaseMixtureSite, 4);
                printClock(second);
                std::printf("mixture leaner by 4 steps at %.0f ft: f.adj %.2f\n", static_cast<double>(height),
                            static_cast<double>(*fuelMix));
                break;
            case 250:
                keys(kDecreaseMixtureSite, 3);
                printClock(second);
                std::printf("at 15000 ft, mixture leaner by 3 steps: f.adj %.2f\n", static_cast<double>(*fuelMix));
                break;
            case 300:
                throttleTo(0.25f);
                keys(kDecreaseMixtureSite, 6);
                printClock(second);
                std::printf("throttle back to 75%%, mixture leaner by 6 steps: f.adj %.2f\n",
                            static_cast<double>(*fuelMix));
                // The campaign moves on to November 1918.
                hostWrite<std::int32_t>(kCampaign + kCampaignDay, 2421898);
                hostWrite<HostAddr>(kHostCampaignRecord, kCampaign);
                printClock(second);
                std::printf("campaign day 2421898 (1 November 1918): the host opens data\\plane.dat and gets \"%s\"\n",
                            openThroughHost("data\\plane.dat").c_str());
                break;
            case 360:
                enter(kMaxPowerCave, 0);
                keys(kIncreaseMixtureSite, 5);
                printClock(second);
                std::printf("MAX POWER, mixture richer by 5 steps (max power on: %d)\n", *maxPowerOn);
                break;
            case 480:
                throttleTo(0.0f);
                printClock(second);
                std::printf("full throttle ends max power (max power on: %d)\n", *maxPowerOn);
                break;
            case 485:
                // Gun one jams while the host's mode flag is set.
                hostWrite<std::int32_t>(kGunOne + kGunJammed, 1);
                setHostModeFlag(1);
                jamStartedAt = second;
                printClock(second);
                std::printf("gun one jams (host mode flag set)\n");
                showInfoLine(second);
                break;
            case 540:
                throttleTo(0.3f);
                keys(kDecreaseMixtureSite, 10);
                printClock(second);
                std::printf("throttle to 70%%, mixture leaner by 10 steps: f.adj %.2f; descending to 3000 ft\n",
                            static_cast<double>(*fuelMix));
                break;
            default:
                break;
            }
        }

        // Firing in short bursts between 400 and 470 seconds.
        if (onSecond && second >= 400 && second < 470 && second % 5 == 0) {
            for (HostAddr gun : {kGunOne, kGunTwo}) {
                if (hostRead<std::int32_t>(gun + kGunJammed) == 0)
                    hostWrite<float>(gun + kGunRounds, hostRead<float>(gun + kGunRounds) - 12.0f);
            }
        }
        // The jam handling runs on every step while the gun is jammed.
        if (jamStartedAt >= 0 && jamClearedAt < 0) {
            if (jamPatched && enter(kJamSite, kGunOne) == kJamClears) {
                hostWrite<std::int32_t>(kGunOne + kGunJammed, 0);
                jamClearedAt = second;
                setHostModeFlag(0);
                printClock(second);
                std::printf("the jam clears after %d s\n", second - jamStartedAt);
                showInfoLine(second);
            } else if (second >= jamStartedAt + kJamPatience) {
                setHostModeFlag(0);
                jamClearedAt = second;
                printClock(second);
                std::printf("the jam has not cleared in %d s (about one sortie in 14 has such luck); the host's "
                            "mode flag is cleared again\n", kJamPatience);
            }
        }

        const float damageBefore = playerEngineDamage();
        hostWrite<float>(kBodyState + kBodyVerticalAccel, 0.0f);
        enter(kMotionSite, kMotionContext, kTimeStep, height);
        if (playerEngineDamage() != damageBefore) {
            ++damageEvents;
            printClock(second);
            std::printf("engine damage event: %.1f%% -> %.1f%%\n", static_cast<double>(damageBefore),
                        static_cast<double>(playerEngineDamage()));
        }
        if (playerEngineOutput() > peakOutput) peakOutput = playerEngineOutput();

        if (onSecond && second % 30 == 0) {
            std::string line;
            printClock(second);
            if (infoLine(line)) {
                ++infoLines;
                std::printf("%s\n", line.c_str());
            } else {
                std::printf("alt %5.0f ft, output %5.1f%%, f.adj %.2f, damage %.1f%%%s\n", static_cast<double>(height),
                            static_cast<double>(playerEngineOutput()), static_cast<double>(*fuelMix),
                            static_cast<double>(playerEngineDamage()), *maxPowerOn ? ", MAX POWER" : "");
            }
        }
    }

    std::printf("\nSummary after %d s of host time (%d motion steps):\n", kSortieSeconds,
                kSortieSeconds * kStepsPerSecond + 1);
    std::printf("  engine output now %.1f%%, peak %.1f%%; damage %.1f%% from %d event%s\n",
                static_cast<double>(playerEngineOutput()), static_cast<double>(peakOutput),
                static_cast<double>(playerEngineDamage()), damageEvents, damageEvents == 1 ? "" : "s");
    // The angle the drift went toward, from the y axis toward the x axis, as the Angle setting.
    std::printf("  wind drift: %.0f ft in x, %.0f ft in y, toward %.0f degrees\n", static_cast<double>(bodyX()),
                static_cast<double>(bodyY()), std::atan2(bodyX(), bodyY()) * 180.0 / 3.14159265358979323846);
    std::printf("  info lines shown: %d; jam: %s; dated files: %s\n", infoLines,
                !jamPatched ? "not patched" : jamClearedAt >= 0 && hostRead<std::int32_t>(kGunOne + kGunJammed) == 0
                                                  ? "cleared"
                                                  : "not cleared",
                routing ? "routed" : "not routed");
    std::printf("  ran in %lu ms of wall time\n", static_cast<unsigned long>(GetTickCount() - startedMs));
    FreeLibrary(module);
    return 0;
}
