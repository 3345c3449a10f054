// The module's import put into a host-like executable and taken out again.
#include "game/module_import.h"

#include <gtest/gtest.h>

#include "tool/game/pe_fixture.h"

namespace {

Bytes installedFrom(const Bytes& original, std::uint32_t flags = 0) {
    Bytes installed;
    std::string refusal;
    EXPECT_TRUE(addModuleImport(original, flags, installed, refusal)) << refusal;
    return installed;
}

TEST(ModuleImport, InstallKeepsTheHostsSlotsAndAddsTheModuleLast) {
    const Bytes original = hostLikeExecutable();
    const Bytes installed = installedFrom(original, kRecordCopiedModuleFile);
    const ExecutableCheck check = checkExecutable(installed);
    ASSERT_TRUE(check.isPe) << check.error;
    EXPECT_TRUE(check.host.fits) << check.host.reason;
    EXPECT_TRUE(check.host.importsModule);
    ASSERT_EQ(check.imports.size(), 3u);
    const ExecutableCheck before = checkExecutable(original);
    for (std::size_t m = 0; m < 2; ++m) {
        EXPECT_EQ(check.imports[m].name, before.imports[m].name);
        ASSERT_EQ(check.imports[m].functions.size(), before.imports[m].functions.size());
        for (std::size_t f = 0; f < before.imports[m].functions.size(); ++f) {
            EXPECT_EQ(check.imports[m].functions[f].slotRva, before.imports[m].functions[f].slotRva);
            EXPECT_EQ(check.imports[m].functions[f].name, before.imports[m].functions[f].name);
        }
    }
    EXPECT_EQ(check.imports[2].name, "Tamrix.dll");
    ASSERT_EQ(check.imports[2].functions.size(), 1u);
    EXPECT_EQ(check.imports[2].functions[0].name, "getVersion");

    // One more section, in the image and in the file, whose data is the
    // file's end; the image size and the checksum follow.
    const PeImage& image = check.image;
    ASSERT_EQ(image.sections.size(), 3u);
    const PeSection& added = image.sections.back();
    EXPECT_EQ(added.name, ".tamrix");
    EXPECT_EQ(added.virtualAddress, 0x498000u);
    EXPECT_EQ(added.rawOffset, kFixtureFileSize);
    EXPECT_EQ(installed.size(), std::size_t{added.rawOffset} + added.rawSize);
    EXPECT_EQ(image.sizeOfImage, 0x499000u);
    EXPECT_EQ(image.checksum, peChecksum(installed, image.checksumOffset()));
    EXPECT_NE(image.checksum, 0u);
    // The tables of the new import lie in the section; the host's bytes
    // before it are unchanged but for the headers.
    EXPECT_GE(image.directory(kImportDirectory).rva, added.virtualAddress);
    EXPECT_TRUE(std::equal(original.begin() + 0x200, original.end(), installed.begin() + 0x200));

    const ModuleImportStatus status = moduleImportStatus(installed, check);
    EXPECT_EQ(status.state, ModuleImport::Installed) << status.reason;
    EXPECT_EQ(status.record.flags, kRecordCopiedModuleFile);
    EXPECT_EQ(status.record.originalFileSize, original.size());
}

TEST(ModuleImport, UninstallGivesBackTheOriginalByteForByte) {
    Bytes original = hostLikeExecutable();
    // A checksum, and a bound-import directory in the headers where the new
    // section header goes (install clears the directory and takes its room).
    putU32(original, kFixtureOptional + 64, 0x12345);
    const std::uint32_t slot = kFixtureSectionTable + 2 * 40;
    putU32(original, kFixtureOptional + 96 + 8 * 11, slot);
    putU32(original, kFixtureOptional + 96 + 8 * 11 + 4, 0x20);
    for (std::uint32_t i = 0; i < 0x20; ++i) original[slot + i] = static_cast<std::uint8_t>(0xA0 + i);
    const Bytes installed = installedFrom(original);
    EXPECT_EQ(checkExecutable(installed).image.directory(kBoundImportDirectory).rva, 0u);

    Bytes back;
    std::string refusal;
    ASSERT_TRUE(removeModuleImport(installed, back, refusal)) << refusal;
    EXPECT_EQ(back, original);
    EXPECT_FALSE(removeModuleImport(original, back, refusal));
    EXPECT_EQ(refusal, "not installed");
}

TEST(ModuleImport, InstallRefusesWhatItCannotChangeSafely) {
    const FixtureChange refusals[] = {
        {"not a PE file", [](Bytes& b) { b.assign(100, 'x'); }, "not a PE file"},
        {"64-bit", [](Bytes& b) { writeU16(b, kFixtureOptional, 0x20B); }, "not the host build: it is a 64-bit"},
        {"another base", [](Bytes& b) { putU32(b, kFixtureOptional + 28, 0x10000000); }, "not the host build: its image base"},
        {"other functions", [](Bytes& b) { putText(b, fixtureFunctionName("FindFirstFileA"), "FindFirstFileW"); },
         "not the host build: the import slot at 0x897524"},
        {"already installed", [](Bytes& b) { b = installedFrom(b); }, "already installed"},
        {"imported by another tool", [](Bytes& b) { putText(b, fixtureOffset(kFixtureCrtName), "tamrix.dll"); },
         "already changed: Tamrix.dll is already among its imports"},
        {"installed, then a section added", [](Bytes& b) {
             b = installedFrom(b);
             const std::uint32_t last = kFixtureSectionTable + 2 * 40;
             std::copy_n(b.begin() + last, 40, b.begin() + last + 40);
             putText(b, last + 40, ".extra");
             writeU16(b, kFixtureNt + 6, 4);
         },
         "already changed: a section was added after"},
        {"installed, then its record broken", [](Bytes& b) { b = installedFrom(b); b[kFixtureFileSize] ^= 1; },
         "does not hold tamrix install's record"},
        {"installed, then the imports moved", [](Bytes& b) { b = installedFrom(b); putU32(b, kFixtureOptional + 104, kFixtureImportsRva); },
         "import directory is no longer the one"},
        {"an overlay", [](Bytes& b) { b.resize(b.size() + 16, 0xEE); }, "16 bytes of data after its last section"},
        {"a certificate", [](Bytes& b) {
             putU32(b, kFixtureOptional + 96 + 8 * 4, kFixtureFileSize);
             putU32(b, kFixtureOptional + 96 + 8 * 4 + 4, 8);
             b.resize(b.size() + 8, 1);
         },
         "certificate"},
        {"headers past the end", [](Bytes& b) { putU32(b, kFixtureOptional + 60, 0x1000); }, "headers say they run past"},
        {"headers full", [](Bytes& b) { b[kFixtureSectionTable + 2 * 40 + 39] = 0xCC; }, "no room for one more section header"},
        {"headers end at the table", [](Bytes& b) {
             putU32(b, kFixtureOptional + 60, kFixtureSectionTable + 2 * 40 + 20);
         },
         "no room for one more section header"},
    };
    for (const FixtureChange& r : refusals) {
        Bytes original = hostLikeExecutable();
        r.change(original);
        Bytes installed;
        std::string refusal;
        EXPECT_FALSE(addModuleImport(original, 0, installed, refusal)) << r.what;
        EXPECT_NE(refusal.find(r.reason), std::string::npos) << r.what << ": " << refusal;
    }
}

TEST(ModuleImport, UninstallRefusesAFileChangedSinceInstall) {
    Bytes installed = installedFrom(hostLikeExecutable());
    installed[fixtureOffset(0x4975F0)] ^= 0xFF;  // a byte of the host's own
    Bytes back;
    std::string refusal;
    EXPECT_FALSE(removeModuleImport(installed, back, refusal));
    EXPECT_NE(refusal.find("was changed after tamrix install"), std::string::npos) << refusal;

    // A record that claims more of the file than lies before the section.
    installed = installedFrom(hostLikeExecutable());
    putU32(installed, kFixtureFileSize + 12, kFixtureFileSize + 1);
    EXPECT_FALSE(removeModuleImport(installed, back, refusal));
    EXPECT_NE(refusal.find("record does not match"), std::string::npos) << refusal;
}

}  // namespace
