/*
 * Finds the four-number file version in a PE file by lending a resource lookup a reader over the
 * file's bytes, and turns versions into text. The lookup asks for relative virtual addresses; the
 * reader turns them into file offsets and copies the bytes out, or refuses. The overload that
 * takes bare bytes parses the headers, then hands over to the one that takes a parsed image.
 */
#include "pe/version_resource.h"

#include <cstdio>
#include <cstring>

#include "tamrix_version.h"

namespace {

constexpr int kResourceDirectory = 2;

struct File {
    const Bytes& bytes;
    const PeImage& image;
};

// A relative virtual address of the file's image, at its offset in the file.
bool readFromFile(const void* file, std::uint32_t rva, void* out, std::uint32_t length) {
    const File& in = *static_cast<const File*>(file);
    std::uint32_t offset = 0;
    // fileOffsetOf sees the headers but not the buffer, so its offset is held against the buffer's
    // real length as well before the copy.
    if (!fileOffsetOf(in.image, rva, length, offset) || std::size_t{offset} + length > in.bytes.size()) return false;
    std::memcpy(out, in.bytes.data() + offset, length);
    return true;
}

}  // namespace

bool readFileVersion(const Bytes& bytes, const PeImage& image, FileVersion& version, std::string& error) {
    const File file{bytes, image};
    // A file with fewer than three directories gives rva 0 and size 0 here.
    const auto directory = image.directory(kResourceDirectory);
    switch (lookUpFileVersion(&file, readFromFile, directory.rva, directory.size, &version)) {
        case VersionLookup::Found: return true;
        case VersionLookup::NoResources: error = "it has no resources"; break;
        case VersionLookup::NoVersionResource: error = "it has no version resource"; break;
        case VersionLookup::Unreadable: error = "its version resource does not read"; break;
    }
    return false;
}

bool readFileVersion(const Bytes& bytes, FileVersion& version, std::string& error) {
    PeImage image;
    return parsePe(bytes, image, error) && readFileVersion(bytes, image, version, error);
}

FileVersion thisRelease() { return {TAMRIX_VERSION_NUMBERS}; }

std::string versionText(const FileVersion& version) {
    char text[32];
    if (version[2] == 0 && version[3] == 0)
        std::snprintf(text, sizeof text, "%u.%u", unsigned{version[0]}, unsigned{version[1]});
    else
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned{version[0]}, unsigned{version[1]},
                      unsigned{version[2]}, unsigned{version[3]});
    return text;
}
