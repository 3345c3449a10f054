// The host address space as the tests see it: the fake space natively, the
// stand-in host image's section under Wine. Both span 0x401000..0xA00000;
// records are laid out from kRecordArea on.
#pragma once

#include <cstdint>

#include "host/memory.h"

constexpr HostAddr kRecordArea = 0x900000;
constexpr HostAddr kHostSpaceEnd = 0xA00000;

// Zeroes the whole space and puts the module's variables back to their load values.
void resetHostSpace();

// Writes a settings file into the current directory (empty text: none).
void writeSettingsFile(const char* text);
