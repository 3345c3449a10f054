// The module's import put into a host-like executable and taken out again.
#include "pe/module_import.h"

#include <gtest/gtest.h>

#include "tool/pe/pe_fixture.h"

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

namespace {

// The NUL-terminated text at offset, and whether it ends before limit.
std::string textAt(const Bytes& bytes, std::size_t offset) {
    std::string text;
    while (offset < bytes.size() && bytes[offset] != 0) text.push_back(static_cast<char>(bytes[offset++]));
    return offset < bytes.size() ? text : "(no NUL)";
}

TEST(ModuleImport, TheImportTablesNameGetVersionAndTheModuleEachOnItsOwn) {
    // As run writes them into the game's memory: the module by a full path.
    const std::string path = "Z:\\games\\Tamrix.dll";
    Bytes descriptors(2 * kImportDescriptorSize);
    for (std::size_t i = 0; i < descriptors.size(); ++i) descriptors[i] = static_cast<std::uint8_t>(i + 1);
    constexpr std::uint32_t rva = 0x500000;
    const Bytes tables = moduleImportTables(descriptors, rva, path);

    EXPECT_TRUE(std::equal(descriptors.begin(), descriptors.end(), tables.begin()));
    const std::uint32_t ours = 2 * kImportDescriptorSize;
    std::uint32_t lookup = 0, name = 0, address = 0, hintName = 0, bound = 0;
    readU32(tables, ours, lookup);
    readU32(tables, ours + 12, name);
    readU32(tables, ours + 16, address);
    ASSERT_TRUE(lookup > rva && name > rva && address > rva);
    EXPECT_EQ(textAt(tables, name - rva), path);
    for (const std::uint32_t table : {lookup, address}) {
        readU32(tables, table - rva, hintName);
        readU32(tables, table - rva + 4, bound);
        EXPECT_EQ(bound, 0u);  // one function
        EXPECT_EQ(textAt(tables, hintName - rva + 2), "getVersion");
    }
    for (std::uint32_t i = 0; i < kImportDescriptorSize; ++i)
        EXPECT_EQ(tables[ours + kImportDescriptorSize + i], 0) << "the descriptor that ends the list, byte " << i;
}

TEST(ModuleImport, DescriptorsAreCollectedUpToWhereTheLoaderStops) {
    // Each case: descriptors as (name, address table, time stamp), and how
    // many of them the loader takes.
    struct Descriptor {
        std::uint32_t name, addressTable, timeStamp;
    };
    const struct {
        const char* what;
        std::vector<Descriptor> descriptors;
        std::size_t taken;
    } cases[] = {
        {"an empty one ends them", {{1, 2, 0}, {3, 4, 0}, {0, 0, 0}}, 2},
        {"one with a time stamp, but no name or table", {{1, 2, 0}, {0, 0, 0x12345678}, {5, 6, 0}, {0, 0, 0}}, 1},
        {"one without a name", {{1, 2, 0}, {0, 7, 0}, {0, 0, 0}}, 1},
        {"one without an address table", {{0x10, 0, 0}, {1, 2, 0}, {0, 0, 0}}, 0},
    };
    for (const auto& c : cases) {
        const auto read = [&](std::uint32_t i, std::uint8_t* descriptor) {
            if (i >= c.descriptors.size()) return false;
            Bytes one(kImportDescriptorSize, 0);
            writeU32(one, 4, c.descriptors[i].timeStamp);
            writeU32(one, 12, c.descriptors[i].name);
            writeU32(one, 16, c.descriptors[i].addressTable);
            std::copy(one.begin(), one.end(), descriptor);
            return true;
        };
        Bytes collected;
        ASSERT_TRUE(collectImportDescriptors(read, collected)) << c.what;
        ASSERT_EQ(collected.size(), c.taken * kImportDescriptorSize) << c.what;
        for (std::size_t i = 0; i < c.taken; ++i) {
            std::uint32_t name = 0;
            readU32(collected, i * kImportDescriptorSize + 12, name);
            EXPECT_EQ(name, c.descriptors[i].name) << c.what;
        }
    }
    Bytes collected;
    EXPECT_FALSE(collectImportDescriptors(
        [](std::uint32_t i, std::uint8_t* d) {
            std::fill_n(d, kImportDescriptorSize, 1);
            return i < 3;
        },
        collected))
        << "a descriptor that cannot be read";
    EXPECT_FALSE(collectImportDescriptors(
        [](std::uint32_t, std::uint8_t* d) {
            std::fill_n(d, kImportDescriptorSize, 1);
            return true;
        },
        collected))
        << "no end";
}

TEST(ModuleImport, TheNewSectionFollowsTheLastAsTheLoaderMapsIt) {
    const struct {
        const char* what;
        std::function<void(Bytes&)> change;
    } cases[] = {
        {"the image size as the sections end", [](Bytes&) {}},
        {"an image size past the last section", [](Bytes& b) { putU32(b, kFixtureOptional + 56, 0x4A0000); }},
        {"more file data than the section maps", [](Bytes& b) {
             b.resize(0x1400, 0);
             putU32(b, kFixtureSectionTable + 40 + 8, 0x600);    // virtual size
             putU32(b, kFixtureSectionTable + 40 + 16, 0x1200);  // raw size
         }},
    };
    for (const auto& c : cases) {
        Bytes original = hostLikeExecutable();
        c.change(original);
        const Bytes installed = installedFrom(original);
        const ExecutableCheck check = checkExecutable(installed);
        ASSERT_EQ(check.image.sections.size(), 3u) << c.what;
        const PeSection& added = check.image.sections.back();
        EXPECT_EQ(added.virtualAddress, 0x498000u) << c.what;
        EXPECT_EQ(check.image.sizeOfImage, 0x499000u) << c.what;
        Bytes back;
        std::string refusal;
        EXPECT_TRUE(removeModuleImport(installed, back, refusal) && back == original) << c.what << ": " << refusal;
    }
}

TEST(ModuleImport, UninstallKeepsChangesMadeSinceInstallOutsideWhatItWrote) {
    constexpr std::uint32_t dosStub = 0x50, hostByte = fixtureOffset(0x4975F0);
    const struct {
        const char* what;
        std::uint32_t checksum;  // the original's
        std::function<void(Bytes&)> change;
        bool keeps;
        const char* refusal;  // empty: given back
    } cases[] = {
        {"none", 0x12345, [](Bytes&) {}, false, ""},
        {"its checksum made right by another tool", 0x12345, [](Bytes& b) { putU32(b, kFixtureOptional + 64, 7); },
         false, ""},
        {"a byte of its DOS stub", 0, [](Bytes& b) { b[dosStub] = 'x'; }, true, ""},
        {"a byte of the host's, with a checksum", 0x12345, [](Bytes& b) { b[hostByte] ^= 0xFF; }, true, ""},
        {"the module's function name", 0, [](Bytes& b) { b[kFixtureFileSize + 128 + 4 * 20 + 16 + 2] = 'G'; },
         false, "where install wrote"},
        {"its copy of the host's descriptors", 0, [](Bytes& b) { b[kFixtureFileSize + 128 + 4] = 1; }, false,
         "where install wrote"},
        {"the host's own descriptors, which the copy would no longer match", 0,
         [](Bytes& b) { b[fixtureOffset(kFixtureImportsRva) + 4] = 1; }, false, "where install wrote"},
        {"its image size", 0, [](Bytes& b) { putU32(b, kFixtureOptional + 56, 0x49A000); }, false, "where install wrote"},
        {"data after the section", 0, [](Bytes& b) { b.resize(b.size() + 16, 0xEE); }, false, "where install wrote"},
        {"its record", 0, [](Bytes& b) { b[kFixtureFileSize] ^= 1; }, false, "does not hold tamrix install's record"},
    };
    for (const auto& c : cases) {
        Bytes original = hostLikeExecutable();
        putU32(original, kFixtureOptional + 64, c.checksum);
        Bytes installed = installedFrom(original);
        c.change(installed);
        Bytes result;
        bool kept = false;
        std::string refusal;
        const bool given = giveBackModuleImport(installed, result, kept, refusal);
        if (*c.refusal != '\0') {
            EXPECT_FALSE(given) << c.what;
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
            continue;
        }
        ASSERT_TRUE(given) << c.what << ": " << refusal;
        EXPECT_EQ(kept, c.keeps) << c.what;
        // The original but for the change, with a checksum that is right
        // where the original had one.
        Bytes expected = original;
        if (c.keeps) {
            c.change(expected);
            if (c.checksum != 0) putU32(expected, kFixtureOptional + 64, peChecksum(expected, kFixtureOptional + 64));
        }
        EXPECT_EQ(result, expected) << c.what;
    }
}

}  // namespace
