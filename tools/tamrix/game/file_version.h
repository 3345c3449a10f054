// The file version a Windows file shows in its properties: the fixed part of
// its version resource (type 16), read with every offset bounded by the
// file's headers and sections.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/pe_file.h"

using FileVersion = std::array<std::uint16_t, 4>;  // 1.163.0.0 is {1, 163, 0, 0}

// False, with the reason, when the file has no version resource or it does
// not hold together.
bool readFileVersion(const Bytes& bytes, const PeImage& image, FileVersion& version, std::string& error);

// "1.163" where the last two parts are 0, else all four: "1.163.2.0".
std::string fileVersionText(const FileVersion& version);
