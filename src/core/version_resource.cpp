#include "core/version_resource.h"

#include <cstring>

namespace {

constexpr std::uint32_t kVersionResourceType = 16;  // RT_VERSION
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;

struct Image {
    const std::uint8_t* bytes;
    std::uint32_t size;

    bool holds(std::uint32_t offset, std::uint32_t length) const {
        return offset <= size && length <= size - offset;
    }
    bool read16(std::uint32_t offset, std::uint16_t* value) const {
        if (!holds(offset, 2)) return false;
        std::memcpy(value, bytes + offset, 2);
        return true;
    }
    bool read32(std::uint32_t offset, std::uint32_t* value) const {
        if (!holds(offset, 4)) return false;
        std::memcpy(value, bytes + offset, 4);
        return true;
    }
};

// The resource directory's offset and size from the PE headers.
bool resourceDirectory(const Image& image, std::uint32_t* offset, std::uint32_t* size) {
    std::uint16_t magic = 0;
    std::uint32_t headers = 0, signature = 0;
    if (!image.read16(0, &magic) || magic != 0x5A4D || !image.read32(0x3C, &headers)) return false;
    if (!image.read32(headers, &signature) || signature != 0x00004550) return false;
    const std::uint32_t optional = headers + 24;
    std::uint16_t kind = 0;
    if (headers > image.size - 24 || !image.read16(optional, &kind)) return false;
    const std::uint32_t countAt = kind == 0x10B ? 92 : kind == 0x20B ? 108 : 0;
    std::uint32_t directories = 0;
    if (countAt == 0 || !image.read32(optional + countAt, &directories) || directories < 3) return false;
    const std::uint32_t resourceEntry = optional + countAt + 4 + 2 * 8;
    return image.read32(resourceEntry, offset) && image.read32(resourceEntry + 4, size) && *offset != 0;
}

// The entry of one level of the resource tree: with an id, the entry of that
// id, else the first entry. Gives its offset field.
bool directoryEntry(const Image& image, std::uint32_t directory, const std::uint32_t* id, std::uint32_t* target) {
    std::uint16_t named = 0, numbered = 0;
    if (!image.read16(directory + 12, &named) || !image.read16(directory + 14, &numbered)) return false;
    const std::uint32_t first = id != nullptr ? named : 0u;
    const std::uint32_t count = static_cast<std::uint32_t>(named) + numbered;
    for (std::uint32_t i = first; i < count; ++i) {
        const std::uint32_t entry = directory + 16 + 8 * i;
        std::uint32_t name = 0;
        if (!image.read32(entry, &name) || !image.read32(entry + 4, target)) return false;
        if (id == nullptr || name == *id) return true;
    }
    return false;
}

}  // namespace

bool moduleFileVersion(const std::uint8_t* image, std::uint32_t imageSize, FileVersion* version) {
    const Image in{image, imageSize};
    std::uint32_t root = 0, rootSize = 0;
    if (in.bytes == nullptr || !resourceDirectory(in, &root, &rootSize) || !in.holds(root, 16)) return false;

    // Type, then name, then language; the first two lead to directories.
    std::uint32_t at = root;
    const std::uint32_t type = kVersionResourceType;
    for (int level = 0; level < 3; ++level) {
        std::uint32_t target = 0;
        if (!directoryEntry(in, at, level == 0 ? &type : nullptr, &target)) return false;
        const bool subdirectory = (target & kSubdirectoryBit) != 0;
        if (subdirectory != (level < 2)) return false;
        target &= ~kSubdirectoryBit;
        if (target >= rootSize || root > 0xFFFFFFFFu - target) return false;
        at = root + target;
    }
    std::uint32_t data = 0, dataSize = 0;
    if (!in.read32(at, &data) || !in.read32(at + 4, &dataSize)) return false;

    // VS_VERSIONINFO: three words, the key "VS_VERSION_INFO" in UTF-16 with
    // its NUL, padding to four bytes, then the fixed file information.
    constexpr std::uint32_t kFixedInfoAt = 40, kFixedInfoSize = 52;
    std::uint16_t valueLength = 0;
    if (dataSize < kFixedInfoAt + kFixedInfoSize || !in.holds(data, kFixedInfoAt + kFixedInfoSize) ||
        !in.read16(data + 2, &valueLength) || valueLength < kFixedInfoSize)
        return false;
    static const char16_t kKey[] = u"VS_VERSION_INFO";
    if (std::memcmp(in.bytes + data + 6, kKey, sizeof kKey) != 0) return false;
    std::uint32_t signature = 0, high = 0, low = 0;
    in.read32(data + kFixedInfoAt, &signature);
    in.read32(data + kFixedInfoAt + 8, &high);
    in.read32(data + kFixedInfoAt + 12, &low);
    if (signature != kFixedInfoSignature) return false;
    *version = FileVersion{{static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high & 0xFFFF),
                            static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low & 0xFFFF)}};
    return true;
}
