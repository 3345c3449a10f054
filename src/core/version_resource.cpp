#include "core/version_resource.h"

#include <cstring>

#include "platform/report.h"

namespace {

// Another module's mapped image: a read must lie inside its image size and
// on pages that can be read now (the module may have protected its own).
struct Image {
    const std::uint8_t* bytes;
    std::uint32_t size;

    bool copy(std::uint32_t offset, void* out, std::uint32_t length) const {
        return offset <= size && length <= size - offset && platformCopyReadable(bytes + offset, out, length);
    }
    bool read16(std::uint32_t offset, std::uint16_t* value) const { return copy(offset, value, 2); }
    bool read32(std::uint32_t offset, std::uint32_t* value) const { return copy(offset, value, 4); }
};

// In a mapped image a relative virtual address is an offset into it.
bool readMapped(const void* image, std::uint32_t rva, void* out, std::uint32_t length) {
    return static_cast<const Image*>(image)->copy(rva, out, length);
}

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

}  // namespace

bool moduleFileVersion(const std::uint8_t* image, std::uint32_t imageSize, FileVersion* version) {
    const Image in{image, imageSize};
    std::uint32_t root = 0, rootSize = 0;
    return in.bytes != nullptr && resourceDirectory(in, &root, &rootSize) &&
           lookUpFileVersion(&in, readMapped, root, rootSize, version) == VersionLookup::Found;
}
