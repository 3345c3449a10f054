// The stand-in host's side of the patched sites: the image prepared before
// Tamrix.dll is loaded into it, the records the host hands to the hooks, and
// entry into the patched code the way the host's own code reaches it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "host/addresses.h"
#include "host/memory.h"
#include "support/motion_records.h"
#include "support/player_aircraft.h"

// The patched sites, and where the host goes on after them.
constexpr HostAddr kAircraftSite = 0x491FD9, kAircraftContinuation = 0x491FE4;
constexpr HostAddr kMotionSite = 0x4068C2, kMotionContinuation = 0x4068D2;
constexpr HostAddr kDecreaseMixtureSite = 0x4037D6, kIncreaseMixtureSite = 0x403808;
constexpr HostAddr kMixtureKeysContinuation = 0x403865;
constexpr HostAddr kThrottleSite = 0x49368A, kThrottleContinuation = 0x4936CA;
constexpr HostAddr kMaxPowerCave = 0x564E20;

// A throttle inputEvent, after the body's records.
constexpr HostAddr kInputEvent = kMotionRecordsEnd;
inline void setThrottleEventAxis(float axis) { hostWrite<float>(kInputEvent + kInputEventAxis, axis); }

constexpr HostAddr kStandInImageStart = 0x401000;
constexpr HostAddr kStandInImageEnd = 0xA00000;

// One entry into a site; see host_site_thunk.S.
struct HostSiteEntry {
    std::uint32_t site;
    std::uint32_t esi;
    float frameTimeStep;
    float frameHeight;
    std::uint32_t misalignment;  // 0, 4, 8 or 12
    std::uint32_t ebx, edi, ebp;
    // Filled in by the entry.
    std::uint32_t eax;
    std::uint32_t siteEsp;
    std::int32_t espDrift;
    std::uint32_t ebxAfter, esiAfter, ediAfter, ebpAfter;
};
static_assert(sizeof(HostSiteEntry) == 60);

extern "C" void enterHostSite(HostSiteEntry* entry);

inline HostSiteEntry siteEntry(HostAddr site, HostAddr esi, std::uint32_t misalignment, float frameTimeStep = 0.0f,
                               float frameHeight = 0.0f) {
    return HostSiteEntry{site, esi,         frameTimeStep, frameHeight, misalignment, 0xB0B0B0B0u, 0xD0D0D0D0u,
                         0xEBEBEBEBu, 0, 0, 0, 0, 0, 0, 0};
}

// The four alignments of ESP modulo 16 that the host may arrive with.
constexpr std::uint32_t kMisalignments[] = {0, 4, 8, 12};

// The settings file the next load reads (empty text: none).
inline bool writeTamrixIni(const char* text) {
    std::remove("Tamrix.ini");
    if (*text == '\0') return true;
    std::FILE* file = std::fopen("Tamrix.ini", "wb");
    if (!file) return false;
    std::fputs(text, file);
    return std::fclose(file) == 0;
}

// The image as the host would have it before the load: zeroed (a DLL freed
// earlier leaves stubs that point at its freed code), a return at each
// continuation the patched code reaches, the player's aircraft with its
// flightState chain, a body and a throttle event, and the host globals.
inline void prepareStandInHost() {
    std::memset(reinterpret_cast<void*>(std::uintptr_t{kStandInImageStart}), 0,
                kStandInImageEnd - kStandInImageStart);
    for (HostAddr continuation :
         {kAircraftContinuation, kMotionContinuation, kMixtureKeysContinuation, kThrottleContinuation})
        hostWrite<std::uint8_t>(continuation, 0xC3);
    layOutPlayerAircraft();
    layOutBody();
    setHostModeFlag(0);
    setHostEngineState(1);
    setHostClockMs(0);
    hostWrite<float>(kHostThrottleAxis, 0.0f);
    hostWrite<float>(kHostThrottleAux, 0.0f);
}

// The base the DLL file asks for and the size of its image, from its PE
// header; both 0 when the file cannot be read as a 32-bit image.
struct PreferredPlacement {
    std::uintptr_t base;
    std::uint32_t size;
};

inline PreferredPlacement preferredPlacement(const char* dllPath) {
    PreferredPlacement placement{0, 0};
    std::FILE* file = std::fopen(dllPath, "rb");
    if (!file) return placement;
    unsigned char header[4096] = {};
    const std::size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS32 nt;
    if (got < sizeof dos) return placement;
    std::memcpy(&dos, header, sizeof dos);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 ||
        static_cast<std::size_t>(dos.e_lfanew) + sizeof nt > got)
        return placement;
    std::memcpy(&nt, header + dos.e_lfanew, sizeof nt);
    if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return placement;
    placement.base = nt.OptionalHeader.ImageBase;
    placement.size = nt.OptionalHeader.SizeOfImage;
    return placement;
}
