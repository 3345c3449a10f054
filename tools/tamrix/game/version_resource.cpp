#include "game/version_resource.h"

#include <cstdio>

namespace {

constexpr int kResourceDirectory = 2;
constexpr std::uint32_t kVersionType = 16;      // RT_VERSION
constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BDu;
constexpr int kMostLevels = 3;                  // type, name, language
constexpr std::uint16_t kMostEntries = 4096;
// VS_VERSIONINFO: its length, the fixed part's length, a type, the key
// L"VS_VERSION_INFO" with its NUL, padded to 4 bytes; then the fixed part.
constexpr char kKey[] = "VS_VERSION_INFO";
constexpr std::uint32_t kKeyOffset = 6, kFixedInfoOffset = 40, kFixedInfoSize = 52;

bool readAt(const Bytes& bytes, const PeImage& image, std::uint32_t rva, std::uint32_t length, std::uint32_t& offset) {
    return fileOffsetOf(image, rva, length, offset) && std::size_t{offset} + length <= bytes.size();
}

// The entry of the resource directory at RVA directory with the wanted id,
// or its first entry when any will do: target is the RVA of what it points
// at (root + its offset), with the subdirectory bit kept.
bool findEntry(const Bytes& bytes, const PeImage& image, std::uint32_t root, std::uint32_t directory, bool any,
               std::uint32_t wanted, std::uint32_t& target) {
    std::uint32_t at = 0;
    std::uint16_t named = 0, ids = 0;
    if (!readAt(bytes, image, directory, 16, at)) return false;
    readU16(bytes, at + 12, named);
    readU16(bytes, at + 14, ids);
    if (named > kMostEntries || ids > kMostEntries) return false;
    for (std::uint32_t i = 0; i < std::uint32_t{named} + ids; ++i) {
        std::uint32_t entry = 0, id = 0;
        if (!readAt(bytes, image, directory + 16 + 8 * i, 8, entry)) return false;
        readU32(bytes, entry, id);
        readU32(bytes, entry + 4, target);
        if (any || (i >= named && id == wanted)) {
            target = (root + (target & ~kSubdirectory)) | (target & kSubdirectory);
            return true;
        }
    }
    return false;
}

}  // namespace

bool readFileVersion(const Bytes& bytes, const PeImage& image, FileVersion& version, std::string& error) {
    const std::uint32_t root = image.directory(kResourceDirectory).rva;
    if (root == 0) return error = "it has no resources", false;
    // Type, name and language: a subdirectory each, then the data entry.
    std::uint32_t target = root | kSubdirectory;
    for (int level = 0; level < kMostLevels; ++level) {
        if (!(target & kSubdirectory) ||
            !findEntry(bytes, image, root, target & ~kSubdirectory, level != 0, kVersionType, target))
            return error = level == 0 ? "it has no version resource" : "its version resource does not read", false;
    }
    std::uint32_t data = 0, at = 0, rva = 0, size = 0;
    if ((target & kSubdirectory) || !readAt(bytes, image, target, 16, data))
        return error = "its version resource does not read", false;
    readU32(bytes, data, rva);
    readU32(bytes, data + 4, size);
    if (size < kFixedInfoOffset + kFixedInfoSize || !readAt(bytes, image, rva, kFixedInfoOffset + kFixedInfoSize, at))
        return error = "its version resource does not read", false;
    for (std::uint32_t c = 0; c < sizeof kKey; ++c) {
        std::uint16_t unit = 0;
        readU16(bytes, at + kKeyOffset + 2 * c, unit);
        if (unit != static_cast<unsigned char>(kKey[c])) return error = "its version resource does not read", false;
    }
    std::uint32_t signature = 0, high = 0, low = 0;
    readU32(bytes, at + kFixedInfoOffset, signature);
    readU32(bytes, at + kFixedInfoOffset + 8, high);
    readU32(bytes, at + kFixedInfoOffset + 12, low);
    if (signature != kFixedInfoSignature) return error = "its version resource does not read", false;
    version = {static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high),
               static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low)};
    return true;
}

std::string versionText(const FileVersion& version) {
    char text[32];
    if (version[2] == 0 && version[3] == 0)
        std::snprintf(text, sizeof text, "%u.%u", unsigned{version[0]}, unsigned{version[1]});
    else
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned{version[0]}, unsigned{version[1]},
                      unsigned{version[2]}, unsigned{version[3]});
    return text;
}
