// The file version read from a module's mapped image: a small image with a
// version resource, and the same image broken or cut short in the places
// the reader must bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/version_resource.h"

namespace {

constexpr std::uint32_t kResources = 0x200, kVersionInfo = 0x300, kImageSize = 0x360;

void put16(std::vector<std::uint8_t>& image, std::uint32_t at, std::uint16_t value) { std::memcpy(&image[at], &value, 2); }
void put32(std::vector<std::uint8_t>& image, std::uint32_t at, std::uint32_t value) { std::memcpy(&image[at], &value, 4); }

// Headers, a resource tree of type 16, name 1, language 0x409, and the
// VS_VERSIONINFO of version 1.2.3.4.
std::vector<std::uint8_t> imageWithVersion() {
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

bool readVersion(const std::vector<std::uint8_t>& image, std::uint32_t size, FileVersion* version) {
    return moduleFileVersion(image.data(), size, version);
}

TEST(ModuleFileVersion, ReadsTheFixedFileInformation) {
    const std::vector<std::uint8_t> image = imageWithVersion();
    FileVersion version{};
    ASSERT_TRUE(readVersion(image, kImageSize, &version));
    EXPECT_EQ(version[0], 1);
    EXPECT_EQ(version[1], 2);
    EXPECT_EQ(version[2], 3);
    EXPECT_EQ(version[3], 4);
    EXPECT_FALSE(moduleFileVersion(nullptr, kImageSize, &version));
}

// Cut anywhere before the end of the fixed information, nothing is read
// beyond the cut (the sanitizers see to it natively) and there is no version.
TEST(ModuleFileVersion, AnImageCutShortHasNone) {
    const std::vector<std::uint8_t> image = imageWithVersion();
    FileVersion version{};
    for (std::uint32_t size = 0; size < kVersionInfo + 56; ++size) {
        const std::vector<std::uint8_t> cut(image.begin(), image.begin() + size);
        EXPECT_FALSE(moduleFileVersion(cut.data(), size, &version)) << size;
    }
}

TEST(ModuleFileVersion, BrokenRecordsHaveNone) {
    const struct {
        const char* what;
        std::uint32_t at;
        std::uint32_t value;
        bool word;  // a 16-bit field
    } breaks[] = {
        {"no MZ", 0, 0x5A4E, true},
        {"headers beyond the image", 0x3C, 0xFFFFFFF0u, false},
        {"no PE signature", 0x40, 0x4551, false},
        {"unknown optional header", 0x58, 0x10C, true},
        {"no resource directory entry", 0x58 + 92, 2, false},
        {"no resources", 0x58 + 96 + 16, 0, false},
        {"no version type", kResources + 16, 3, false},
        {"the type leads to data", kResources + 20, 0x18, false},
        {"the language leads to a directory", kResources + 0x30 + 20, 0x80000048u, false},
        {"an offset past the resources", kResources + 0x18 + 20, 0x80000400u, false},
        {"version data beyond the image", kResources + 0x48, 0xFFFFFF00u, false},
        {"version data too small", kResources + 0x4C, 40, false},
        {"value too small", kVersionInfo + 2, 20, true},
        {"another key", kVersionInfo + 6, 'W', true},
        {"no fixed-information signature", kVersionInfo + 40, 0xFEEF04BE, false},
    };
    for (const auto& broken : breaks) {
        std::vector<std::uint8_t> image = imageWithVersion();
        if (broken.word)
            put16(image, broken.at, static_cast<std::uint16_t>(broken.value));
        else
            put32(image, broken.at, broken.value);
        FileVersion version{};
        EXPECT_FALSE(readVersion(image, kImageSize, &version)) << broken.what;
    }
}

// A resource directory that claims more entries than the image holds ends
// at the image's end.
TEST(ModuleFileVersion, EntryCountsBeyondTheImageStopThere) {
    std::vector<std::uint8_t> image = imageWithVersion();
    put16(image, kResources + 12, 0xFFFF);
    put16(image, kResources + 14, 0xFFFF);
    FileVersion version{};
    EXPECT_FALSE(readVersion(image, kImageSize, &version));
}

}  // namespace
