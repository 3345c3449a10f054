#include "win32/stand_in_host.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

void protectCode(DWORD protection) {
    DWORD previous = 0;
    const BOOL ok = VirtualProtect(reinterpret_cast<void*>(std::uintptr_t{kStandInImageStart}),
                                   kStandInCodeEnd - kStandInImageStart, protection, &previous);
    EXPECT_TRUE(ok) << "VirtualProtect of the stand-in's code pages, error " << GetLastError();
}

// Code of the stand-in host at a continuation.
void placeCode(HostAddr at, std::initializer_list<std::uint8_t> code) {
    std::memcpy(reinterpret_cast<void*>(std::uintptr_t{at}), code.begin(), code.size());
}

// mov eax, at; ret
void placeReturnOfOwnAddress(HostAddr at) {
    // The address is the instruction's 32-bit operand, low byte first: 0x5078E7 gives B8 E7 78 50
    // 00, then C3.
    placeCode(at, {0xB8, static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at >> 8),
                   static_cast<std::uint8_t>(at >> 16), static_cast<std::uint8_t>(at >> 24), 0xC3});
}

// The base the DLL file asks for and the size of its image, from its PE
// header; both 0 when the file cannot be read as a 32-bit image.
struct PreferredPlacement {
    std::uintptr_t base;
    std::uint32_t size;
};

PreferredPlacement preferredPlacement(const char* dllPath) {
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
    // e_lfanew is signed, so a negative value is refused before the cast turns it into a huge
    // offset; the sum keeps the copy below within the bytes read.
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 ||
        static_cast<std::size_t>(dos.e_lfanew) + sizeof nt > got)
        return placement;
    std::memcpy(&nt, header + dos.e_lfanew, sizeof nt);
    // A 64-bit image carries the same signature but lays out its optional header differently, so
    // the magic must match before ImageBase is read.
    if (nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return placement;
    placement.base = nt.OptionalHeader.ImageBase;
    placement.size = nt.OptionalHeader.SizeOfImage;
    return placement;
}

}  // namespace

void unprotectStandInCode() { protectCode(PAGE_EXECUTE_READWRITE); }

void prepareStandInHost() {
    // An earlier call leaves these pages read-and-execute, and the clearing below would fault on
    // them.
    unprotectStandInCode();
    std::memset(reinterpret_cast<void*>(std::uintptr_t{kStandInImageStart}), 0,
                kStandInImageEnd - kStandInImageStart);
    for (HostAddr continuation : {kAircraftContinuation, kMotionContinuation, kMixtureKeysContinuation,
                                  kThrottleContinuation, kInfoLineContinuation, kRearmContinuation})
        placeCode(continuation, {0xC3});
    // The pop takes the pushed text address off the stack; without it the ret would jump to the
    // text.
    placeCode(kInfoTextContinuation, {0x58, 0xC3});
    placeReturnOfOwnAddress(kUnjamClears);
    placeReturnOfOwnAddress(kUnjamStays);
    layOutPlayerAircraft();
    layOutBody();
    setHostModeFlag(0);
    setHostEngineState(1);
    setHostClockMs(0);
    hostWrite<float>(kHostThrottleAxis, 0.0f);
    hostWrite<float>(kHostThrottleAux, 0.0f);
    // The code was written as plain data, so the instruction cache is flushed before anything runs
    // it.
    FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(std::uintptr_t{kStandInImageStart}),
                          kStandInCodeEnd - kStandInImageStart);
    protectCode(PAGE_EXECUTE_READ);
}

bool writeTamrixIni(const char* text) {
    std::remove("Tamrix.ini");
    if (*text == '\0') return true;
    std::FILE* file = std::fopen("Tamrix.ini", "wb");
    if (!file) return false;
    std::fputs(text, file);
    return std::fclose(file) == 0;
}

HMODULE loadTamrix() {
    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    EXPECT_NE(module, nullptr) << "cannot load " << TAMRIX_DLL_PATH << ", error " << GetLastError();
    return module;
}

void* tamrixExport(HMODULE module, const char* name) {
    void* address = module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
    EXPECT_NE(address, nullptr) << "no export " << name;
    return address;
}

// A failed assertion returns from this function alone, so callers check HasFatalFailure before
// they use load.module.
void loadIntoStandInHost(TamrixLoad& load, const char* settings, Placement placement) {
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
    // Removed before the assertion, so a failed load leaves no settings behind for a later one.
    writeTamrixIni("");
    ASSERT_NE(load.module, nullptr);
    if (placement == Placement::Elsewhere) {
        ASSERT_NE(reinterpret_cast<std::uintptr_t>(load.module), preferred.base);
    }
}

std::time_t loadWithKnownSeed(std::unique_ptr<TamrixLoad>& load, const char* settings) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The old DLL must be freed first: LoadLibrary on a module still loaded just raises its
        // count and would not run the start-up, or its seeding, again.
        load.reset();
        load = std::make_unique<TamrixLoad>();
        const std::time_t before = std::time(nullptr);
        loadIntoStandInHost(*load, settings, Placement::Preferred);
        if (testing::Test::HasFatalFailure()) return 0;
        // An unchanged second pins the seed: 1000 before and after means start-up saw 1000, while
        // 1000 then 1001 leaves two candidates and costs another try.
        if (std::time(nullptr) == before) return before;
    }
    return 0;
}

std::uint32_t enterSite(HostSiteEntry& entry) {
    enterHostSite(&entry);
    // These checks do not stop the test, so one entry can report several broken registers and EAX
    // is still returned.
    EXPECT_EQ(entry.espDrift, 0) << "stack not balanced at site 0x" << std::hex << entry.site;
    EXPECT_EQ(entry.ebxAfter, entry.ebx) << "EBX at site 0x" << std::hex << entry.site;
    EXPECT_EQ(entry.esiAfter, entry.esi) << "ESI at site 0x" << std::hex << entry.site;
    EXPECT_EQ(entry.ediAfter, entry.edi) << "EDI at site 0x" << std::hex << entry.site;
    EXPECT_EQ(entry.ebpAfter, entry.ebp) << "EBP at site 0x" << std::hex << entry.site;
    return entry.eax;
}
