#include "game/file_version.h"

#include <cstdio>

namespace {

constexpr int kResourceDirectory = 2;
constexpr std::uint32_t kVersionType = 16;
constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedInfoAt = 40;    // after the header and L"VS_VERSION_INFO", aligned to 4
constexpr std::uint32_t kFixedInfoSize = 52;

// The entry of a resource directory (at offset `table` from the root) with
// the id wanted, or its first entry where any will do; the entry's target.
bool resourceEntry(const Bytes& bytes, const PeImage& image, std::uint32_t root, std::uint32_t table,
                   const std::uint32_t* id, std::uint32_t& target) {
    std::uint32_t at = 0;
    std::uint16_t named = 0, ids = 0;
    if (table > image.directory(kResourceDirectory).size || !fileOffsetOf(image, root + table, 16, at) ||
        !readU16(bytes, at + 12, named) || !readU16(bytes, at + 14, ids))
        return false;
    const std::uint32_t count = std::uint32_t{named} + ids;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t entry = 0, name = 0;
        if (!fileOffsetOf(image, root + table + 16 + 8 * i, 8, entry) || !readU32(bytes, entry, name) ||
            !readU32(bytes, entry + 4, target))
            return false;
        if (id == nullptr || (i >= named && name == *id)) return true;
    }
    return false;
}

}  // namespace

bool readFileVersion(const Bytes& bytes, const PeImage& image, FileVersion& version, std::string& error) {
    const std::uint32_t root = image.directory(kResourceDirectory).rva;
    if (root == 0) return error = "it has no resources", false;
    // Type, then name, then language: the first of each below the version type.
    std::uint32_t type = 0, name = 0, language = 0;
    if (!resourceEntry(bytes, image, root, 0, &kVersionType, type))
        return error = "it has no version resource", false;
    if (!(type & kSubdirectory) || !resourceEntry(bytes, image, root, type & ~kSubdirectory, nullptr, name) ||
        !(name & kSubdirectory) || !resourceEntry(bytes, image, root, name & ~kSubdirectory, nullptr, language) ||
        (language & kSubdirectory))
        return error = "its version resource is malformed", false;
    std::uint32_t entry = 0, dataRva = 0, dataSize = 0, data = 0, signature = 0, high = 0, low = 0;
    std::uint16_t valueLength = 0;
    if (language > image.directory(kResourceDirectory).size || !fileOffsetOf(image, root + language, 16, entry) ||
        !readU32(bytes, entry, dataRva) || !readU32(bytes, entry + 4, dataSize) ||
        dataSize < kFixedInfoAt + kFixedInfoSize || !fileOffsetOf(image, dataRva, dataSize, data) ||
        !readU16(bytes, data + 2, valueLength) || valueLength < kFixedInfoSize ||
        !readU32(bytes, data + kFixedInfoAt, signature) || signature != kFixedInfoSignature ||
        !readU32(bytes, data + kFixedInfoAt + 8, high) || !readU32(bytes, data + kFixedInfoAt + 12, low))
        return error = "its version resource is malformed", false;
    version = {static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high),
               static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low)};
    return true;
}

std::string fileVersionText(const FileVersion& version) {
    char text[32];
    if (version[2] == 0 && version[3] == 0)
        std::snprintf(text, sizeof text, "%u.%u", unsigned{version[0]}, unsigned{version[1]});
    else
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned{version[0]}, unsigned{version[1]},
                      unsigned{version[2]}, unsigned{version[3]});
    return text;
}
