// The file version of a Windows DLL or program, from its version resource
// (read as the module reads a loaded image's), every read within the file's
// headers and sections.
#pragma once

#include <string>

#include "core/version_resource.h"
#include "pe/pe_file.h"

// False, with the reason, when the file has no version resource or it does
// not read.
bool readFileVersion(const Bytes& bytes, const PeImage& image, FileVersion& version, std::string& error);

// The same for a whole file, parsed here.
bool readFileVersion(const Bytes& bytes, FileVersion& version, std::string& error);

// This tool's release, 1.163.R.0, which the Tamrix.dll that came with it
// carries too. Versions compare as their four numbers in order.
FileVersion thisRelease();

// The first release to carry its own number: the earlier ones all carry
// 1.163.0.0, and the earlier of those write no Tamrix.log, so a module
// older than this may be one that writes none.
constexpr FileVersion kFirstReleaseWritingLog = {1, 163, 1, 0};

// "1.163", with the build and revision only where they are not 0 ("1.163.0.2").
std::string versionText(const FileVersion& version);
