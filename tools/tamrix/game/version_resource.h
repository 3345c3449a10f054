// The file version of a Windows DLL or program, from its version resource:
// the fixed part (the numbers its file properties show) of its first
// version entry. Every read lies within the file's headers and sections.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/pe_file.h"

using FileVersion = std::array<std::uint16_t, 4>;  // major, minor, build, revision

// False, with the reason, when the file has no version resource or it does
// not read.
bool readFileVersion(const Bytes& bytes, const PeImage& image, FileVersion& version, std::string& error);

// "1.163", with the build and revision only where they are not 0 ("1.163.0.2").
std::string versionText(const FileVersion& version);
