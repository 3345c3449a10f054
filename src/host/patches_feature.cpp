// The patch groups switched by settings, in start-up order: the info line,
// jam clearing, the rearm time and rearm timing, landing, the campaign start
// values, extra squadrons and front guns (file routing has its own file).
// Each table is written in its order; where a patch jumps to a cave, the
// jump goes first and the cave right after it.
#include <bit>
#include <cstdint>

#include "core/exports.h"
#include "core/state.h"
#include "host/patch_bytes.h"
#include "host/patch_groups.h"
#include "host/patch_writer.h"

namespace {

// The host's text routine: at 0x4664CD a jump to the cave, which pushes the
// routine's ECX, calls displayInfo and jumps back to 0x4664D2; at 0x4664F5
// lea ecx, [esp+14h] and push the address of info_display, the text the
// routine then shows; at 0x4664C1 mov dword ptr [esp+2Ch], 0.
constexpr HostPatch kInfoLineJump = hostPatch(0x4664CD, 5, "E9 1B E9 0F 00");
constexpr HostPatch kInfoLineCave = hostPatch(0x564DED, 13, "51 B8 [displayInfo] FF D0 E9 D8 16 F0 FF");
constexpr HostPatch kInfoLineText = hostPatch(0x4664F5, 9, "8D 4C 24 14 68 [info_display]");
constexpr HostPatch kInfoLineFrameSlot = hostPatch(0x4664C1, 8, "C7 44 24 2C 00 00 00 00");

// The host's jam handling, the gunRecord in ESI: mov eax, [esi+3Ch]; push
// eax; mov eax, [hostModeFlag]; push eax; call shouldUnjam; test eax, eax;
// je 0x5078EE (the jam stays); jmp 0x5078E7 (it clears).
constexpr HostPatch kUnjamStub =
    hostPatch(0x5078A7, 23, "8B 46 3C 50 A1 B8 91 5A 00 50 B8 [shouldUnjam] FF D0 85 C0 74 32 EB 29");

// mov dword ptr [esi+68h], f: the rearm time stored when a rearm starts; the
// bracket carries the float's bits.
constexpr HostPatch kRearmTime = hostPatch(0x507AD2, 7, "C7 46 68 [rearmSeconds]");

// The gun step's decrease of rearmTimer moves to the cave under a test of
// hostModeFlag: jmp 0x564DFA and 5 NOPs; in the cave mov eax, [hostModeFlag];
// test eax, eax; je 0x507997; fld dword ptr [esi+68h]; fsub dword ptr
// [esp+14h]; fstp dword ptr [esi+68h]; jmp 0x507997; NOP.
constexpr HostPatch kRearmJump = hostPatch(0x50798D, 10, "E9 68 D4 05 00 90 90 90 90 90");
constexpr HostPatch kRearmCave =
    hostPatch(0x564DFA, 29, "A1 B8 91 5A 00 85 C0 0F 84 90 2B FA FF D9 46 68 D8 64 24 14 D9 5E 68 E9 81 2B FA FF 90");

// Landing: one byte at each site, each flushed as the 4 bytes from the byte
// before it.
struct FlushedAround {
    HostPatch patch;
    HostAddr flushFrom;
    std::uint32_t flushLength;
};
constexpr FlushedAround kLanding[] = {
    {hostPatch(0x4AC3EF, 1, "00"), 0x4AC3EE, 4},
    {hostPatch(0x403633, 1, "00"), 0x403632, 4},
};

// Campaign start values, none flushed: S1 = mov ebp, 3; mov edi, 1917,
// S2 = mov ebp, 8; mov edi, 1915, S3 = mov ebp, 2; mov edi, 1918, then
// cmp edx, 4.
#define TAMRIX_S1 "BD 03 00 00 00 BF 7D 07 00 00"
#define TAMRIX_S2 "BD 08 00 00 00 BF 7B 07 00 00"
#define TAMRIX_S3 "BD 02 00 00 00 BF 7E 07 00 00"
constexpr HostPatch kCampaignStart[] = {
    hostPatch(0x4479DA, 10, TAMRIX_S1), hostPatch(0x4479E6, 10, TAMRIX_S2), hostPatch(0x4479FC, 10, TAMRIX_S1),
    hostPatch(0x447A08, 10, TAMRIX_S2), hostPatch(0x447A1E, 10, TAMRIX_S1), hostPatch(0x447A2A, 10, TAMRIX_S2),
    hostPatch(0x447A40, 10, TAMRIX_S3), hostPatch(0x447A4C, 10, TAMRIX_S3), hostPatch(0x44880E, 3, "83 FA 04"),
};
#undef TAMRIX_S1
#undef TAMRIX_S2
#undef TAMRIX_S3

// Extra squadrons: 8 NOPs, 2 NOPs, 6 NOPs, jmp 0x460F5B, ja 0x46C2FD.
constexpr HostPatch kExtraSquadrons[] = {
    hostPatch(0x4478B7, 8, "90 90 90 90 90 90 90 90"),
    hostPatch(0x45254C, 2, "90 90"),
    hostPatch(0x45B342, 6, "90 90 90 90 90 90"),
    hostPatch(0x460EEE, 2, "EB 6B"),
    hostPatch(0x46C2E6, 2, "77 15"),
};

// Front guns: jmp 0x4928DA, je 0x4928DA.
constexpr HostPatch kFrontGuns[] = {
    hostPatch(0x492AD4, 5, "E9 01 FE FF FF"),
    hostPatch(0x492A5F, 6, "0F 84 75 FE FF FF"),
};

void writePatch(const HostPatch& patch, HostAddr value = 0) {
    const PatchBytes bytes = withAddress(patch.code, value);
    writeHostBytes(patch.site, bytes.bytes, bytes.length);
}

}  // namespace

void installInfoLinePatch() {
    writePatch(kInfoLineJump);
    writePatch(kInfoLineCave, moduleAddress(&displayInfo));
    writePatch(kInfoLineText, moduleAddress(&info_display[0]));
    writePatch(kInfoLineFrameSlot);
}

void installUnjamHook() { writePatch(kUnjamStub, moduleAddress(&shouldUnjam)); }

void installRearmTimePatch(float rearmSeconds) { writePatch(kRearmTime, std::bit_cast<HostAddr>(rearmSeconds)); }

void installRearmPatch() {
    writePatch(kRearmJump);
    writePatch(kRearmCave);
}

void installLandingPatch() {
    for (const FlushedAround& landing : kLanding) {
        const PatchBytes& bytes = landing.patch.code;
        writeHostBytesFlushing(landing.patch.site, bytes.bytes, bytes.length, landing.flushFrom, landing.flushLength);
    }
}

void installCampaignStartPatches() {
    for (const HostPatch& patch : kCampaignStart) writeHostBytesUnflushed(patch.site, patch.code.bytes, patch.code.length);
}

void installExtraSquadronPatches() {
    for (const HostPatch& patch : kExtraSquadrons) writePatch(patch);
}

void installFrontGunPatches() {
    for (const HostPatch& patch : kFrontGuns) writePatch(patch);
}
