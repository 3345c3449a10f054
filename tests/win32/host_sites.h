// The stand-in host's side of the patched sites: the image prepared before
// Tamrix.dll is loaded into it, the records the host hands to the hooks, and
// entry into the patched code the way the host's own code reaches it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/addresses.h"
#include "host/memory.h"
#include "support/motion_records.h"
#include "support/player_aircraft.h"
#include "win32/dll_support.h"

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

// The four alignments of ESP modulo 16 that the host may arrive with.
constexpr std::uint32_t kMisalignments[] = {0, 4, 8, 12};

// Enters the site and checks what every stdcall handler owes the host: ESP
// back where it was, EBX, ESI, EDI and EBP kept. Returns EAX.
inline std::uint32_t enterSite(HostAddr site, HostAddr esi, std::uint32_t misalignment, float frameTimeStep = 0.0f,
                               float frameHeight = 0.0f, std::uint32_t* siteEsp = nullptr) {
    HostSiteEntry entry{site, esi, frameTimeStep, frameHeight, misalignment, 0xB0B0B0B0u, 0xD0D0D0D0u, 0xEBEBEBEBu,
                        0, 0, 0, 0, 0, 0, 0};
    enterHostSite(&entry);
    EXPECT_EQ(entry.espDrift, 0) << "stack not balanced at site 0x" << std::hex << site;
    EXPECT_EQ(entry.ebxAfter, entry.ebx) << "EBX at site 0x" << std::hex << site;
    EXPECT_EQ(entry.esiAfter, entry.esi) << "ESI at site 0x" << std::hex << site;
    EXPECT_EQ(entry.ediAfter, entry.edi) << "EDI at site 0x" << std::hex << site;
    EXPECT_EQ(entry.ebpAfter, entry.ebp) << "EBP at site 0x" << std::hex << site;
    if (siteEsp) *siteEsp = entry.siteEsp;
    return entry.eax;
}

// The settings file the next load reads (empty text: none).
inline void writeTamrixIni(const char* text) {
    std::remove("Tamrix.ini");
    if (*text == '\0') return;
    std::FILE* file = std::fopen("Tamrix.ini", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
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

// The base the DLL file asks for, and the size of its image.
struct PreferredPlacement {
    std::uintptr_t base;
    std::uint32_t size;
};

inline PreferredPlacement preferredPlacement() {
    PreferredPlacement placement{0, 0};
    std::FILE* file = std::fopen(TAMRIX_DLL_PATH, "rb");
    EXPECT_NE(file, nullptr);
    if (!file) return placement;
    unsigned char header[4096] = {};
    const std::size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, header, sizeof dos);
    IMAGE_NT_HEADERS32 nt;
    EXPECT_TRUE(got >= sizeof dos && dos.e_magic == IMAGE_DOS_SIGNATURE);
    EXPECT_LE(static_cast<std::size_t>(dos.e_lfanew) + sizeof nt, got);
    std::memcpy(&nt, header + dos.e_lfanew, sizeof nt);
    EXPECT_EQ(nt.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    placement.base = nt.OptionalHeader.ImageBase;
    placement.size = nt.OptionalHeader.SizeOfImage;
    return placement;
}

// Tamrix.dll loaded into the prepared stand-in host with the given settings,
// at its preferred base or, with that base occupied, somewhere else.
struct TamrixLoad {
    HMODULE module = nullptr;
    void* occupied = nullptr;  // the reservation that kept the DLL off its preferred base

    ~TamrixLoad() {
        if (module) FreeLibrary(module);
        if (occupied) VirtualFree(occupied, 0, MEM_RELEASE);
    }
};

enum class Placement { Preferred, Elsewhere };

inline void loadIntoStandInHost(TamrixLoad& load, const char* settings, Placement placement) {
    prepareStandInHost();
    writeTamrixIni(settings);
    if (placement == Placement::Elsewhere) {
        const PreferredPlacement preferred = preferredPlacement();
        load.occupied = VirtualAlloc(reinterpret_cast<void*>(preferred.base), preferred.size, MEM_RESERVE,
                                     PAGE_NOACCESS);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(load.occupied), preferred.base) << "cannot occupy the base";
    }
    load.module = loadTamrix();
    writeTamrixIni("");
    ASSERT_NE(load.module, nullptr);
    if (placement == Placement::Elsewhere) {
        ASSERT_NE(reinterpret_cast<std::uintptr_t>(load.module), preferredPlacement().base);
    }
}
