// Test helpers over the stand-in host: entering a site with the checks that
// every handler owes the host, and loading Tamrix.dll into the prepared
// image at its preferred base or away from it.
#pragma once

#include <gtest/gtest.h>

#include "win32/dll_support.h"
#include "win32/stand_in_host.h"

// Enters the site and checks what every stdcall handler owes the host: ESP
// back where it was, EBX, ESI, EDI and EBP kept. Returns EAX; *siteEsp gets
// the ESP that the site saw.
inline std::uint32_t enterSite(HostAddr site, HostAddr esi, std::uint32_t misalignment, float frameTimeStep = 0.0f,
                               float frameHeight = 0.0f, std::uint32_t* siteEsp = nullptr) {
    HostSiteEntry entry = siteEntry(site, esi, misalignment, frameTimeStep, frameHeight);
    enterHostSite(&entry);
    EXPECT_EQ(entry.espDrift, 0) << "stack not balanced at site 0x" << std::hex << site;
    EXPECT_EQ(entry.ebxAfter, entry.ebx) << "EBX at site 0x" << std::hex << site;
    EXPECT_EQ(entry.esiAfter, entry.esi) << "ESI at site 0x" << std::hex << site;
    EXPECT_EQ(entry.ediAfter, entry.edi) << "EDI at site 0x" << std::hex << site;
    EXPECT_EQ(entry.ebpAfter, entry.ebp) << "EBP at site 0x" << std::hex << site;
    if (siteEsp) *siteEsp = entry.siteEsp;
    return entry.eax;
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
inline void loadIntoStandInHost(TamrixLoad& load, const char* settings, Placement placement) {
    prepareStandInHost();
    ASSERT_TRUE(writeTamrixIni(settings));
    const PreferredPlacement preferred = preferredPlacement(TAMRIX_DLL_PATH);
    ASSERT_NE(preferred.base, 0u) << "no PE header in " << TAMRIX_DLL_PATH;
    if (placement == Placement::Elsewhere) {
        load.occupied =
            VirtualAlloc(reinterpret_cast<void*>(preferred.base), preferred.size, MEM_RESERVE, PAGE_NOACCESS);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(load.occupied), preferred.base) << "cannot occupy the base";
    }
    load.module = loadTamrix();
    writeTamrixIni("");
    ASSERT_NE(load.module, nullptr);
    if (placement == Placement::Elsewhere) {
        ASSERT_NE(reinterpret_cast<std::uintptr_t>(load.module), preferred.base);
    }
}
