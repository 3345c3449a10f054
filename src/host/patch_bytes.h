// Patch bytes written as hex text in memory order, as the host's code reads
// in a listing: "56 B8 [changeThrottleEvent] FF D0 EB 36". A bracketed name
// stands for the 4-byte little-endian address of one of the module's own
// functions or variables, filled in when the patch is written, since the
// module may be loaded away from its preferred base. The text is parsed at
// compile time; a malformed text or a wrong length does not compile.
#pragma once

#include <cstdint>

#include "host/memory.h"

constexpr std::uint32_t kMaxPatchLength = 29;
constexpr std::uint32_t kNoAddressSlot = 0xFFFFFFFFu;

struct PatchBytes {
    std::uint8_t bytes[kMaxPatchLength];
    std::uint32_t length;
    std::uint32_t addressSlot;  // offset of the bracketed address, or kNoAddressSlot
};

struct HostPatch {
    HostAddr site;
    PatchBytes code;
};

namespace patch_text {

// Deliberately not constexpr: reaching it while a patch text is parsed turns
// the mistake into a compile error. It is never defined.
void malformedPatchText();

constexpr int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace patch_text

consteval PatchBytes patchBytes(const char* text) {
    PatchBytes patch{{}, 0, kNoAddressSlot};
    for (const char* p = text; *p != '\0';) {
        if (*p == ' ') {
            ++p;
        } else if (*p == '[') {
            while (*p != ']') {
                if (*p == '\0') patch_text::malformedPatchText();
                ++p;
            }
            ++p;
            if (patch.addressSlot != kNoAddressSlot || patch.length + 4 > kMaxPatchLength)
                patch_text::malformedPatchText();
            patch.addressSlot = patch.length;
            patch.length += 4;
        } else {
            const int high = patch_text::hexDigit(p[0]);
            const int low = high < 0 ? -1 : patch_text::hexDigit(p[1]);
            if (low < 0 || patch.length == kMaxPatchLength) patch_text::malformedPatchText();
            patch.bytes[patch.length++] = static_cast<std::uint8_t>(high * 16 + low);
            p += 2;
        }
    }
    return patch;
}

// A site with its bytes; the length is stated as well, so that a slip in the
// text shows as a build failure.
consteval HostPatch hostPatch(HostAddr site, std::uint32_t length, const char* text) {
    const PatchBytes code = patchBytes(text);
    if (code.length != length) patch_text::malformedPatchText();
    return HostPatch{site, code};
}

// The bytes with the address filled into the slot, little-endian.
constexpr PatchBytes withAddress(PatchBytes patch, HostAddr address) {
    if (patch.addressSlot != kNoAddressSlot) {
        for (std::uint32_t i = 0; i < 4; ++i)
            patch.bytes[patch.addressSlot + i] = static_cast<std::uint8_t>(address >> (8 * i));
    }
    return patch;
}
