// Patch groups switched by settings.
#include <cstring>

#include "host/patch_groups.h"
#include "host/patch_writer.h"

void installInfoLinePatch() {}
void installUnjamHook() {}

// mov dword ptr [esi+68h], f: the rearm time stored when a rearm starts.
void installRearmTimePatch(float rearmSeconds) {
    std::uint8_t bytes[7] = {0xC7, 0x46, 0x68};
    std::memcpy(bytes + 3, &rearmSeconds, 4);
    writeHostBytes(0x507AD2, bytes, sizeof bytes);
}

void installRearmPatch() {}
void installLandingPatch() {}
void installCampaignStartPatches() {}
void installExtraSquadronPatches() {}
void installFrontGunPatches() {}
