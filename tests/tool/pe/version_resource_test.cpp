// The version of a DLL read from its version resource, and malformed ones.
#include "pe/version_resource.h"

#include <gtest/gtest.h>

#include "tool/pe/pe_fixture.h"

namespace {

// A version resource in the fixture's import section, as a resource
// compiler lays it out: type, name and language directories of one entry
// each, the data entry, then VS_VERSIONINFO's head and its fixed part.
constexpr std::uint32_t kRoot = 0x4971C0, kNames = kRoot + 24, kLanguages = kNames + 24, kData = kLanguages + 24;
constexpr std::uint32_t kInfo = kData + 16, kFixed = kInfo + 40;

void putU16(Bytes& b, std::uint32_t offset, std::uint16_t value) { writeU16(b, offset, value); }

void putDirectory(Bytes& b, std::uint32_t rva, std::uint32_t id, std::uint32_t target) {
    putU16(b, fixtureOffset(rva) + 14, 1);  // one entry, by id
    putU32(b, fixtureOffset(rva) + 16, id);
    putU32(b, fixtureOffset(rva) + 20, target);
}

Bytes withVersion(std::uint32_t high, std::uint32_t low) {
    Bytes b = hostLikeExecutable();
    putU32(b, kFixtureOptional + 96 + 8 * 2, kRoot);
    putU32(b, kFixtureOptional + 96 + 8 * 2 + 4, kFixed + 52 - kRoot);
    putDirectory(b, kRoot, 16, 0x80000000u | (kNames - kRoot));
    putDirectory(b, kNames, 1, 0x80000000u | (kLanguages - kRoot));
    putDirectory(b, kLanguages, 0x409, kData - kRoot);
    putU32(b, fixtureOffset(kData), kInfo);
    putU32(b, fixtureOffset(kData) + 4, 92);
    putU16(b, fixtureOffset(kInfo), 92);
    putU16(b, fixtureOffset(kInfo) + 2, 52);
    const char* key = "VS_VERSION_INFO";
    for (std::uint32_t c = 0; key[c]; ++c) putU16(b, fixtureOffset(kInfo) + 6 + 2 * c, static_cast<std::uint8_t>(key[c]));
    putU32(b, fixtureOffset(kFixed), 0xFEEF04BD);
    putU32(b, fixtureOffset(kFixed) + 8, high);
    putU32(b, fixtureOffset(kFixed) + 12, low);
    return b;
}

bool read(const Bytes& b, FileVersion& version, std::string& error) {
    PeImage image;
    return parsePe(b, image, error) && readFileVersion(b, image, version, error);
}

TEST(VersionResource, TheFixedPartsNumbersAreTheVersion) {
    const struct {
        std::uint32_t high, low;
        const char* text;
    } cases[] = {
        {0x000100A3, 0, "1.163"},
        {0x000100A4, 0, "1.164"},
        {0x00010002, 0x00030004, "1.2.3.4"},
        {0xFFFFFFFF, 0x00000001, "65535.65535.0.1"},
    };
    for (const auto& c : cases) {
        FileVersion version{};
        std::string error;
        ASSERT_TRUE(read(withVersion(c.high, c.low), version, error)) << c.text << ": " << error;
        EXPECT_EQ(versionText(version), c.text);
    }
}

TEST(VersionResource, MalformedResourcesAreRefusedWithinTheFile) {
    const FixtureChange changes[] = {
        {"no resources", [](Bytes& b) { putU32(b, kFixtureOptional + 96 + 16, 0); }, "it has no resources"},
        {"no version type", [](Bytes& b) { putU32(b, fixtureOffset(kRoot) + 16, 3); }, "no version resource"},
        {"the version type by name", [](Bytes& b) { putU16(b, fixtureOffset(kRoot) + 12, 1); putU16(b, fixtureOffset(kRoot) + 14, 0); },
         "no version resource"},
        {"root outside the sections", [](Bytes& b) { putU32(b, kFixtureOptional + 96 + 16, 0x600000); }, "no version resource"},
        {"entries past the sections", [](Bytes& b) { putU16(b, fixtureOffset(kRoot) + 14, 0xFFFF); }, "no version resource"},
        {"a subdirectory outside", [](Bytes& b) { putU32(b, fixtureOffset(kRoot) + 20, 0x80100000); }, "does not read"},
        {"data where a directory goes", [](Bytes& b) { putU32(b, fixtureOffset(kRoot) + 20, kData - kRoot); },
         "does not read"},
        {"a directory where the data goes", [](Bytes& b) { putU32(b, fixtureOffset(kLanguages) + 20, 0x80000000u); },
         "does not read"},
        {"a loop back to the root", [](Bytes& b) { putU32(b, fixtureOffset(kNames) + 20, 0x80000000u); }, "does not read"},
        {"the data outside", [](Bytes& b) { putU32(b, fixtureOffset(kData), 0x4975F0); }, "does not read"},
        {"the data too short", [](Bytes& b) { putU32(b, fixtureOffset(kData) + 4, 91); }, "does not read"},
        {"another key", [](Bytes& b) { putU16(b, fixtureOffset(kInfo) + 6, 'W'); }, "does not read"},
        {"no signature", [](Bytes& b) { putU32(b, fixtureOffset(kFixed), 0xFEEF04BC); }, "does not read"},
    };
    for (const FixtureChange& c : changes) {
        Bytes b = withVersion(0x000100A3, 0);
        c.change(b);
        FileVersion version{};
        std::string error;
        EXPECT_FALSE(read(b, version, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
