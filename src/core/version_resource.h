// The file version of a module from the version resource of its image as
// the loader mapped it (an offset is a relative virtual address). Every read
// is bounded by the image's size, so any bytes may be given.
#pragma once

#include <cstdint>

struct FileVersion {
    std::uint16_t part[4];  // major, minor, build, revision
};

// False when the image holds no readable version resource.
bool moduleFileVersion(const std::uint8_t* image, std::uint32_t imageSize, FileVersion* version);
