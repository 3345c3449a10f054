// Calls into the DLL with a given ECX and an optional stack argument, and
// tells which of ESP, EBX, ESI, EDI and EBP the callee failed to keep.
#pragma once

#include <cstdint>

enum ChangedRegister : std::uint32_t {
    kChangedEsp = 1,
    kChangedEbx = 2,
    kChangedEsi = 4,
    kChangedEdi = 8,
    kChangedEbp = 16,
};

extern "C" std::uint32_t callChecked(const void* fn, std::uint32_t ecxValue, std::uint32_t pushArg,
                                     std::uint32_t stackArg, std::uint32_t* changedMask);
