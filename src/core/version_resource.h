// The file version of a Windows image from its version resource: the fixed
// part (the numbers its file properties show) of its first version entry.
// The module reads the images the loader mapped, each read only on pages
// that can be read (platformReadable); the tool reads files, whose
// relative virtual addresses it maps to file offsets. Both walk the resource
// tree with lookUpFileVersion, through a reader that bounds every read, so
// any bytes may be given.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

using FileVersion = std::array<std::uint16_t, 4>;  // major, minor, build, revision

// Copies length bytes at a relative virtual address of an image into out;
// false where the image holds none there.
using ImageRead = bool (*)(const void* image, std::uint32_t rva, void* out, std::uint32_t length);

enum class VersionLookup { Found, NoResources, NoVersionResource, Unreadable };

// The version under the resource directory at root (rootSize bytes).
inline VersionLookup lookUpFileVersion(const void* image, ImageRead read, std::uint32_t root, std::uint32_t rootSize,
                                       FileVersion* version) {
    constexpr std::uint32_t kVersionType = 16;  // RT_VERSION
    constexpr std::uint32_t kSubdirectory = 0x80000000u;
    constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BDu;
    constexpr std::uint16_t kMostEntries = 4096;
    // VS_VERSIONINFO: its length, the fixed part's length, a type, the key
    // L"VS_VERSION_INFO" with its NUL, padded to 4 bytes; then the fixed part.
    constexpr std::uint32_t kKeyOffset = 6, kFixedInfoOffset = 40, kFixedInfoSize = 52;
    static constexpr char16_t kKey[] = u"VS_VERSION_INFO";

    if (root == 0) return VersionLookup::NoResources;
    // Type (the entry of id 16 among those by id), then name and language
    // (the first entry of each): a subdirectory each, then the data entry.
    std::uint32_t at = root;
    for (std::uint32_t level = 0; level < 3; ++level) {
        const VersionLookup failed = level == 0 ? VersionLookup::NoVersionResource : VersionLookup::Unreadable;
        std::uint16_t head[8];
        if (!read(image, at, head, sizeof head)) return failed;
        const std::uint16_t named = head[6], ids = head[7];
        if (named > kMostEntries || ids > kMostEntries) return failed;
        std::uint32_t entry[2] = {};
        bool found = false;
        for (std::uint32_t i = level == 0 ? named : 0u; !found && i < std::uint32_t{named} + ids; ++i) {
            if (!read(image, at + 16 + 8 * i, entry, sizeof entry)) return failed;
            found = level != 0 || entry[0] == kVersionType;
        }
        if (!found) return failed;
        const std::uint32_t offset = entry[1] & ~kSubdirectory;
        if (((entry[1] & kSubdirectory) != 0) != (level < 2) || offset >= rootSize || root > 0xFFFFFFFFu - offset)
            return VersionLookup::Unreadable;
        at = root + offset;
    }
    std::uint32_t data[4];
    if (!read(image, at, data, sizeof data)) return VersionLookup::Unreadable;
    std::uint8_t info[kFixedInfoOffset + kFixedInfoSize];
    if (data[1] < sizeof info || !read(image, data[0], info, sizeof info)) return VersionLookup::Unreadable;
    std::uint16_t valueLength = 0;
    std::uint32_t fixed[4];
    std::memcpy(&valueLength, info + 2, 2);
    std::memcpy(fixed, info + kFixedInfoOffset, sizeof fixed);
    if (valueLength < kFixedInfoSize || std::memcmp(info + kKeyOffset, kKey, sizeof kKey) != 0 ||
        fixed[0] != kFixedInfoSignature)
        return VersionLookup::Unreadable;
    *version = {static_cast<std::uint16_t>(fixed[2] >> 16), static_cast<std::uint16_t>(fixed[2]),
                static_cast<std::uint16_t>(fixed[3] >> 16), static_cast<std::uint16_t>(fixed[3])};
    return VersionLookup::Found;
}

// The version of an image as the loader mapped it (an address is an offset
// into it), imageSize bytes; false when it holds no version resource, or
// when a page that holds a part of it cannot be read.
bool moduleFileVersion(const std::uint8_t* image, std::uint32_t imageSize, FileVersion* version);
