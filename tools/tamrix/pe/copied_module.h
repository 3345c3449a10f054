// What install records of the Tamrix.dll it copies beside a game: its
// SHA-256, in a small file beside it, in the form sha256sum writes
// ("HEX  Tamrix.dll"). Uninstall removes a Tamrix.dll only when it is that
// file, not one the player has put in its place since. The record is kept
// out of the executable, whose layout every release reads alike, and an
// update of the DLL writes it anew without touching the executable.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pe/pe_file.h"

constexpr const char* kCopiedModuleRecordName = "Tamrix.dll.tamrix-sha256";
// No record is longer: a line of 64 digits, two spaces, the name, CR LF.
constexpr std::size_t kCopiedModuleRecordLimit = 256;

Bytes copiedModuleRecord(const std::array<std::uint8_t, 32>& sha256);

// The SHA-256 a record holds; false when the bytes are no such record
// (too long, not 64 hexadecimal digits at the start of the first line).
bool parseCopiedModuleRecord(const Bytes& bytes, std::array<std::uint8_t, 32>& sha256);
