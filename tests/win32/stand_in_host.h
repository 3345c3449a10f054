// Everything a test of the real Tamrix.dll needs, in one header: the stand-in
// host image prepared as the host would have it before the load, loading the
// DLL into it and finding its exports, the settings file, the patched sites
// with the host's continuations, and entering host code or calling an export
// with the checks that every handler owes the host. tests/win32/README.md
// maps the folder.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ctime>
#include <memory>

#include "host/addresses.h"
#include "host/memory.h"
#include "support/motion_records.h"
#include "support/player_aircraft.h"

// ---- The image --------------------------------------------------------------

constexpr HostAddr kStandInImageStart = 0x401000;
constexpr HostAddr kStandInImageEnd = 0xA00000;
// The host's code pages: from the image start up to the page of the first
// data address that the module writes (hostThrottleAux). Read-and-execute
// only once prepared, as in the host, so that every patch must go through
// WriteProcessMemory.
constexpr HostAddr kStandInCodeEnd = kHostThrottleAux & ~HostAddr{0xFFF};

// The patched sites, and where the host goes on after them.
constexpr HostAddr kAircraftSite = 0x491FD9, kAircraftContinuation = 0x491FE4;
constexpr HostAddr kMotionSite = 0x4068C2, kMotionContinuation = 0x4068D2;
constexpr HostAddr kDecreaseMixtureSite = 0x4037D6, kIncreaseMixtureSite = 0x403808;
constexpr HostAddr kMixtureKeysContinuation = 0x403865;
constexpr HostAddr kThrottleSite = 0x49368A, kThrottleContinuation = 0x4936CA;
constexpr HostAddr kMaxPowerCave = 0x564E20;
constexpr HostAddr kInfoLineSite = 0x4664CD, kInfoLineContinuation = 0x4664D2;
// The routine's later push of its text; the stand-in's "pop eax; ret" after
// it hands the pushed address back in EAX.
constexpr HostAddr kInfoTextSite = 0x4664F5, kInfoTextContinuation = 0x4664FE;
// The jam stub goes on at one of two places; the stand-in's code at each
// returns its own address in EAX.
constexpr HostAddr kUnjamSite = 0x5078A7, kUnjamClears = 0x5078E7, kUnjamStays = 0x5078EE;
constexpr HostAddr kRearmSite = 0x50798D, kRearmContinuation = 0x507997;

// Records the host hands over, after the body's records: a throttle
// inputEvent and two gunRecords.
constexpr HostAddr kInputEvent = kMotionRecordsEnd;
constexpr HostAddr kFirstGunRecord = kMotionRecordsEnd + 0x100;
constexpr HostAddr kSecondGunRecord = kMotionRecordsEnd + 0x200;
inline void setThrottleEventAxis(float axis) { hostWrite<float>(kInputEvent + kInputEventAxis, axis); }

// The image as the host would have it before the load: zeroed (a DLL freed
// earlier leaves stubs that point at its freed code), the stand-in's code at
// each continuation that the patched code reaches, the player's aircraft
// with its flightState chain, a body and a throttle event, the host globals,
// and then the code pages read-and-execute only.
void prepareStandInHost();
// Makes the code pages writable again (prepareStandInHost does it itself).
void unprotectStandInCode();

// The settings file the next load reads (empty text: none).
bool writeTamrixIni(const char* text);

// ---- The DLL ----------------------------------------------------------------

// Loads Tamrix.dll (running its start-up); FreeLibrary undoes the load.
HMODULE loadTamrix();

// The address of an export; fails the test when it is missing.
void* tamrixExport(HMODULE module, const char* name);

template <class T>
T* tamrixVariable(HMODULE module, const char* name) {
    return static_cast<T*>(tamrixExport(module, name));
}

template <class Fn>
Fn tamrixFunction(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(tamrixExport(module, name));
}

// Tamrix.dll loaded into the prepared stand-in host; freed again, with the
// reservation that kept it off its preferred base, when this goes.
struct TamrixLoad {
    HMODULE module = nullptr;
    void* occupied = nullptr;

    TamrixLoad() = default;
    TamrixLoad(const TamrixLoad&) = delete;
    TamrixLoad& operator=(const TamrixLoad&) = delete;
    ~TamrixLoad() {
        if (module) FreeLibrary(module);
        if (occupied) VirtualFree(occupied, 0, MEM_RELEASE);
    }
};

enum class Placement { Preferred, Elsewhere };

// Prepares the image, writes the settings for the start-up, and loads the
// DLL; Elsewhere occupies its preferred base first, so the loader has to
// move it.
void loadIntoStandInHost(TamrixLoad& load, const char* settings, Placement placement);

// The same at the preferred base, retried until start-up ran within one
// second of clock: the module seeds its generator with the time in seconds,
// so the seed is then known. Returns it (0 after five failed tries).
std::time_t loadWithKnownSeed(std::unique_ptr<TamrixLoad>& load, const char* settings);

// ---- Entering host code -----------------------------------------------------

// One entry into a site; see enter_host_site.S for the layout.
struct HostSiteEntry {
    std::uint32_t site;
    std::uint32_t esi;
    std::uint32_t ecx;
    std::uint32_t misalignment;  // 0, 4, 8 or 12
    std::uint32_t ebx, edi, ebp;
    // Filled in by the entry.
    std::uint32_t eax, ecxAfter;
    std::uint32_t siteEsp;
    std::int32_t espDrift;
    std::uint32_t ebxAfter, esiAfter, ediAfter, ebpAfter;
    // The host's frame: frame[i] is the word at the site's ESP + 4 i
    // (frame[0], the return address, is the entry's own).
    std::uint32_t frame[64];
};
static_assert(sizeof(HostSiteEntry) == 60 + 256);

extern "C" void enterHostSite(HostSiteEntry* entry);

// The motion frame's time step and height lie 236 and 240 bytes above the
// site's ESP.
inline HostSiteEntry siteEntry(HostAddr site, HostAddr esi, std::uint32_t misalignment, float frameTimeStep = 0.0f,
                               float frameHeight = 0.0f) {
    HostSiteEntry entry{};
    entry.site = site;
    entry.esi = esi;
    entry.ecx = 0xC0C0C0C0u;
    entry.misalignment = misalignment;
    entry.ebx = 0xB0B0B0B0u;
    entry.edi = 0xD0D0D0D0u;
    entry.ebp = 0xEBEBEBEBu;
    entry.frame[kFrameTimeStep / 4] = std::bit_cast<std::uint32_t>(frameTimeStep);
    entry.frame[kFrameHeight / 4] = std::bit_cast<std::uint32_t>(frameHeight);
    return entry;
}

// The four alignments of ESP modulo 16 that the host may arrive with.
constexpr std::uint32_t kMisalignments[] = {0, 4, 8, 12};

// Enters the site and checks what every stdcall handler owes the host: ESP
// back where it was, EBX, ESI, EDI and EBP kept. Returns EAX; the entry
// keeps the rest of what came back.
std::uint32_t enterSite(HostSiteEntry& entry);

inline std::uint32_t enterSite(HostAddr site, HostAddr esi, std::uint32_t misalignment, float frameTimeStep = 0.0f,
                               float frameHeight = 0.0f, std::uint32_t* siteEsp = nullptr) {
    HostSiteEntry entry = siteEntry(site, esi, misalignment, frameTimeStep, frameHeight);
    const std::uint32_t eax = enterSite(entry);
    if (siteEsp) *siteEsp = entry.siteEsp;
    return eax;
}

// ---- Calling an export ------------------------------------------------------

enum ChangedRegister : std::uint32_t {
    kChangedEsp = 1,
    kChangedEbx = 2,
    kChangedEsi = 4,
    kChangedEdi = 8,
    kChangedEbp = 16,
};

// Calls fn with ecxValue in ECX and the count words of args pushed as its
// stack arguments, args[0] the first (pushed last). Returns EAX; *changedMask
// tells which of ESP (not back where it was before the pushes, so the callee
// did not pop exactly its arguments), EBX, ESI, EDI and EBP the call changed.
extern "C" std::uint32_t callChecked(const void* fn, std::uint32_t ecxValue, const std::uint32_t* args,
                                     std::uint32_t count, std::uint32_t* changedMask);
