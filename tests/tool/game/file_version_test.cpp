// The file version from a DLL's version resource, and resources that do not
// hold together.
#include "game/file_version.h"

#include <gtest/gtest.h>

#include "tool/game/pe_fixture.h"

namespace {

// A version resource in the free part of the fixture's import section: the
// root, type 16, one name and one language, its data entry and the data
// (the header, L"VS_VERSION_INFO" and the fixed file information).
constexpr std::uint32_t kRoot = 0x497200;
constexpr std::uint32_t kTypeTable = 24, kNameTable = 48, kDataEntry = 72, kData = 88;

Bytes withVersion(std::uint32_t high, std::uint32_t low) {
    Bytes b = hostLikeExecutable();
    putU32(b, kFixtureOptional + 96 + 16, kRoot);
    putU32(b, kFixtureOptional + 96 + 20, 0x100);
    const std::uint32_t root = fixtureOffset(kRoot);
    writeU16(b, root + 14, 1);  // one entry by id
    putU32(b, root + 16, 16);
    putU32(b, root + 20, 0x80000000u | kTypeTable);
    writeU16(b, root + kTypeTable + 14, 1);
    putU32(b, root + kTypeTable + 16, 1);
    putU32(b, root + kTypeTable + 20, 0x80000000u | kNameTable);
    writeU16(b, root + kNameTable + 14, 1);
    putU32(b, root + kNameTable + 16, 0x409);
    putU32(b, root + kNameTable + 20, kDataEntry);
    putU32(b, root + kDataEntry, kRoot + kData);
    putU32(b, root + kDataEntry + 4, 92);
    writeU16(b, root + kData, 92);
    writeU16(b, root + kData + 2, 52);
    const char* key = "VS_VERSION_INFO";
    for (std::uint32_t i = 0; key[i] != 0; ++i) b[root + kData + 6 + 2 * i] = static_cast<std::uint8_t>(key[i]);
    putU32(b, root + kData + 40, 0xFEEF04BD);
    putU32(b, root + kData + 48, high);
    putU32(b, root + kData + 52, low);
    return b;
}

bool versionOf(const Bytes& bytes, FileVersion& version, std::string& error) {
    PeImage image;
    EXPECT_TRUE(parsePe(bytes, image, error)) << error;
    return readFileVersion(bytes, image, version, error);
}

TEST(FileVersion, TheFixedFileVersionIsRead) {
    FileVersion version{};
    std::string error;
    ASSERT_TRUE(versionOf(withVersion(0x000100A3, 0), version, error)) << error;
    EXPECT_EQ(version, (FileVersion{1, 163, 0, 0}));
    EXPECT_EQ(fileVersionText(version), "1.163");
    ASSERT_TRUE(versionOf(withVersion(0x000100A4, 0x00020001), version, error)) << error;
    EXPECT_EQ(fileVersionText(version), "1.164.2.1");
}

TEST(FileVersion, MalformedResourcesAreRefusedWithinTheFile) {
    const std::uint32_t root = fixtureOffset(kRoot);
    const FixtureChange changes[] = {
        {"no resources", [](Bytes& b) { putU32(b, kFixtureOptional + 96 + 16, 0); }, "no resources"},
        {"only an icon", [&](Bytes& b) { putU32(b, root + 16, 3); }, "no version resource"},
        {"the root outside the sections", [](Bytes& b) { putU32(b, kFixtureOptional + 96 + 16, 0x600000); },
         "no version resource"},
        {"type entry naming data", [&](Bytes& b) { putU32(b, root + 20, kTypeTable); }, "malformed"},
        {"language entry naming a table", [&](Bytes& b) { putU32(b, root + kNameTable + 20, 0x80000000u | kNameTable); },
         "malformed"},
        {"a table past the directory", [&](Bytes& b) { putU32(b, root + kTypeTable + 20, 0x80000000u | 0x7FFFFFF0u); },
         "malformed"},
        {"named entries running past the section", [&](Bytes& b) { writeU16(b, root + 14, 0); writeU16(b, root + 12, 0xFFFF); },
         "no version resource"},
        {"data outside the sections", [&](Bytes& b) { putU32(b, root + kDataEntry, 0x7FFFFF00); }, "malformed"},
        {"data running past its section", [&](Bytes& b) { putU32(b, root + kDataEntry + 4, 0x1000); }, "malformed"},
        {"data too short", [&](Bytes& b) { putU32(b, root + kDataEntry + 4, 60); }, "malformed"},
        {"no fixed information", [&](Bytes& b) { writeU16(b, root + kData + 2, 0); }, "malformed"},
        {"wrong signature", [&](Bytes& b) { putU32(b, root + kData + 40, 0xFEEF04BC); }, "malformed"},
    };
    for (const FixtureChange& c : changes) {
        Bytes bytes = withVersion(0x000100A3, 0);
        c.change(bytes);
        FileVersion version{};
        std::string error;
        EXPECT_FALSE(versionOf(bytes, version, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
