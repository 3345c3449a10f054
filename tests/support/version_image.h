// A small mapped image with a version resource, for the tests of the version
// reader and of the report's module lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace version_image {

constexpr std::uint32_t kResources = 0x200, kVersionInfo = 0x300, kImageSize = 0x360;

inline void put16(std::vector<std::uint8_t>& image, std::uint32_t at, std::uint16_t value) { std::memcpy(&image[at], &value, 2); }
inline void put32(std::vector<std::uint8_t>& image, std::uint32_t at, std::uint32_t value) { std::memcpy(&image[at], &value, 4); }

// Headers, a resource tree of type 16, name 1, language 0x409, and the
// VS_VERSIONINFO of version 1.2.3.4.
inline std::vector<std::uint8_t> imageWithVersion() {
    std::vector<std::uint8_t> image(kImageSize, 0);
    put16(image, 0, 0x5A4D);
    put32(image, 0x3C, 0x40);
    put32(image, 0x40, 0x4550);
    put16(image, 0x44, 0x14C);
    const std::uint32_t optional = 0x58;
    put16(image, optional, 0x10B);
    put32(image, optional + 92, 16);
    put32(image, optional + 96 + 16, kResources);
    put32(image, optional + 96 + 20, 0x100);
    // Three levels of one entry each: directories at +0x00, +0x18, +0x30, the data entry at +0x48.
    const std::uint32_t ids[] = {16, 1, 0x409};
    for (std::uint32_t level = 0; level < 3; ++level) {
        const std::uint32_t at = kResources + 0x18 * level;
        put16(image, at + 14, 1);
        put32(image, at + 16, ids[level]);
        put32(image, at + 20, (level < 2 ? 0x80000000u : 0u) | (0x18 * (level + 1)));
    }
    put32(image, kResources + 0x48, kVersionInfo);
    put32(image, kResources + 0x4C, 92);
    put16(image, kVersionInfo, 92);
    put16(image, kVersionInfo + 2, 52);
    const char16_t key[] = u"VS_VERSION_INFO";
    std::memcpy(&image[kVersionInfo + 6], key, sizeof key);
    put32(image, kVersionInfo + 40, 0xFEEF04BD);
    put32(image, kVersionInfo + 48, (1u << 16) | 2u);
    put32(image, kVersionInfo + 52, (3u << 16) | 4u);
    return image;
}

}  // namespace version_image
