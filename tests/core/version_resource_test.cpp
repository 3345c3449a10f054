// The file version read from a module's mapped image: a small image with a
// version resource, and the same image broken or cut short in the places
// the reader must bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/version_resource.h"
#include "support/unreadable_tail.h"
#include "support/version_image.h"

namespace {

using namespace version_image;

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

// A module may protect its own pages: from the resource tree, from the
// version entry or from its fixed part on, a page of no access, a guard
// page or one never committed holds no version, and the reader leaves it
// untouched (under Windows a read would fault, and a guard page would lose
// its guard). The same bytes readable hold the version.
TEST(ModuleFileVersion, PagesThatCannotBeReadHoldNone) {
    const std::vector<std::uint8_t> image = imageWithVersion();
    for (std::uint32_t from : {kResources, kVersionInfo, kVersionInfo + 40}) {
        for (Unreadable kind : {Unreadable::NoAccess, Unreadable::Guard, Unreadable::Uncommitted}) {
            SCOPED_TRACE(testing::Message() << "from 0x" << std::hex << from << ", " << unreadableName(kind));
            const UnreadableTail memory(image, from, kind);
            FileVersion version{};
            EXPECT_FALSE(moduleFileVersion(memory.bytes(), kImageSize, &version));
            EXPECT_TRUE(memory.untouched());
        }
    }
    const UnreadableTail readable(image, kImageSize, Unreadable::NoAccess);
    FileVersion version{};
    EXPECT_TRUE(moduleFileVersion(readable.bytes(), kImageSize, &version));
}

}  // namespace
