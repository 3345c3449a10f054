// Reading an executable's headers and imports, and telling the host build.
#include "pe/host_build.h"

#include <gtest/gtest.h>

#include "tool/pe/pe_fixture.h"

namespace {

TEST(HostBuild, TheFixtureFitsAndItsImportsReadBack) {
    const ExecutableCheck check = checkExecutable(hostLikeExecutable());
    ASSERT_TRUE(check.isPe) << check.error;
    EXPECT_TRUE(check.host.fits) << check.host.reason;
    EXPECT_FALSE(check.host.importsModule);
    ASSERT_EQ(check.imports.size(), 2u);
    EXPECT_EQ(check.imports[0].name, "KERNEL32.dll");
    ASSERT_EQ(check.imports[0].functions.size(), 7u);
    EXPECT_EQ(check.imports[0].functions[6].name, "CreateFileA");
    EXPECT_EQ(check.imports[0].functions[6].slotRva, 0x49753Cu);
    EXPECT_EQ(check.imports[1].functions[0].name, "fopen");
}

TEST(HostBuild, EachDifferenceFromTheHostBuildIsNamed) {
    const FixtureChange changes[] = {
        {"64-bit", [](Bytes& b) { writeU16(b, kFixtureOptional, 0x20B); }, "64-bit"},
        {"another machine", [](Bytes& b) { writeU16(b, kFixtureNt + 4, 0x8664); }, "machine type is 0x8664"},
        {"another base", [](Bytes& b) { putU32(b, kFixtureOptional + 28, 0x10000000); }, "image base is 0x10000000"},
        {"a shorter image", [](Bytes& b) { putU32(b, kFixtureOptional + 56, 0x497000); },
         "ends at 0x897000, before the host's import slots"},
        {"another function", [](Bytes& b) { putText(b, fixtureFunctionName("CreateFileA"), "CreateFileW"); },
         "slot at 0x89753C holds KERNEL32.dll's CreateFileW, not KERNEL32.dll's CreateFileA"},
        {"the slots of another module", [](Bytes& b) { putText(b, fixtureOffset(kFixtureKernelName), "USER32.dll"); },
         "slot at 0x897524 holds USER32.dll's FindFirstFileA"},
        {"an ordinal", [](Bytes& b) { putU32(b, fixtureOffset(0x497100), 0x80000010); },
         "holds KERNEL32.dll's ordinal 16"},
        {"no import there", [](Bytes& b) { putU32(b, fixtureOffset(kFixtureImportsRva) + 16, 0x497528); },
         "slot at 0x897524 holds no import"},
        {"a DLL", [](Bytes& b) { b[kFixtureNt + 23] |= 0x20; }, "it is a DLL, not a program"},
    };
    for (const FixtureChange& c : changes) {
        Bytes bytes = hostLikeExecutable();
        c.change(bytes);
        const ExecutableCheck check = checkExecutable(bytes);
        ASSERT_TRUE(check.isPe) << c.what << ": " << check.error;
        EXPECT_FALSE(check.host.fits) << c.what;
        EXPECT_NE(check.host.reason.find(c.reason), std::string::npos) << c.what << ": " << check.host.reason;
    }
}

TEST(HostBuild, AModuleNameInAnyCaseCounts) {
    Bytes bytes = hostLikeExecutable();
    putText(bytes, fixtureOffset(kFixtureKernelName), "kernel32.DLL");
    EXPECT_TRUE(checkExecutable(bytes).host.fits);
    putText(bytes, fixtureOffset(kFixtureCrtName), "TAMRIX.DLL");
    EXPECT_TRUE(checkExecutable(bytes).host.importsModule);
}

TEST(PeFile, MalformedFilesAreRefusedWithTheirReason) {
    const FixtureChange changes[] = {
        {"no MZ", [](Bytes& b) { b[0] = 'X'; }, "no MZ header"},
        {"header offset past the end", [](Bytes& b) { putU32(b, 0x3C, 0xFFFFFFF0); }, "points past the end"},
        {"no PE signature", [](Bytes& b) { b[kFixtureNt] = 'N'; }, "no PE signature"},
        {"unknown magic", [](Bytes& b) { writeU16(b, kFixtureOptional, 0x107); }, "unknown optional header magic"},
        {"optional header past the end", [](Bytes& b) { writeU16(b, kFixtureNt + 20, 0xF000); },
         "optional header runs past"},
        {"directories past the optional header", [](Bytes& b) { writeU16(b, kFixtureNt + 20, 0x70); },
         "directories run past"},
        {"no alignment", [](Bytes& b) { putU32(b, kFixtureOptional + 36, 0); }, "alignment"},
        {"section table past the end", [](Bytes& b) { writeU16(b, kFixtureNt + 6, 0xFFFF); },
         "section table runs past the end"},
        {"section data past the end", [](Bytes& b) { putU32(b, kFixtureSectionTable + 40 + 16, 0x10000); },
         "section 2 (.idata) runs past the end"},
        {"section data offset wrapping", [](Bytes& b) { putU32(b, kFixtureSectionTable + 40 + 20, 0xFFFFFF00); },
         "section 2 (.idata) runs past the end"},
        {"import directory outside the image", [](Bytes& b) { putU32(b, kFixtureOptional + 104, 0x7FFF0000); },
         "import directory (0x7FFF0000) lies outside"},
        {"import directory at the section's very end", [](Bytes& b) { putU32(b, kFixtureOptional + 104, 0x4975F8); },
         "import directory (0x4975F8) lies outside"},
        {"module name outside", [](Bytes& b) { putU32(b, fixtureOffset(kFixtureImportsRva) + 12, 0x1000); },
         "name of import 1 lies outside"},
        {"module name without its end", [](Bytes& b) {
             std::fill(b.begin() + fixtureOffset(0x4975F0), b.end(), 'x');
             putU32(b, fixtureOffset(kFixtureImportsRva) + 12, 0x4975F0);
         },
         "name of import 1 lies outside"},
        {"name table outside", [](Bytes& b) { putU32(b, fixtureOffset(kFixtureImportsRva), 0xFFFFFFFC); },
         "name table of KERNEL32.dll lies outside"},
        {"function name outside", [](Bytes& b) { putU32(b, fixtureOffset(0x497100) + 8, 0x00500000); },
         "function name of KERNEL32.dll lies outside"},
        {"no end to the name table", [](Bytes& b) {
             for (std::uint32_t at = fixtureOffset(0x497100); at < b.size(); at += 4) putU32(b, at, kFixtureHintNames);
         },
         "lies outside"},
    };
    for (const FixtureChange& c : changes) {
        Bytes bytes = hostLikeExecutable();
        c.change(bytes);
        const ExecutableCheck check = checkExecutable(bytes);
        const std::string& reason = check.isPe ? check.host.reason : check.error;
        EXPECT_FALSE(check.host.fits) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST(PeFile, ExportNamesReadBackAndOutsideTheFileAreRefused) {
    Bytes bytes = hostLikeExecutable();
    addExports(bytes, {"getVersion", "updateLinearMotion"});
    PeImage image;
    std::string error;
    ASSERT_TRUE(parsePe(bytes, image, error)) << error;
    std::vector<std::string> names;
    ASSERT_TRUE(readExportNames(bytes, image, names, error)) << error;
    EXPECT_EQ(names, (std::vector<std::string>{"getVersion", "updateLinearMotion"}));

    const FixtureChange changes[] = {
        {"directory outside", [](Bytes& b) { putU32(b, kFixtureOptional + 96, 0x4975F0); }, "export directory lies outside"},
        {"a huge count", [](Bytes& b) { putU32(b, fixtureOffset(0x497590) + 24, 0x40000000); }, "export name table lies outside"},
        {"names past the section", [](Bytes& b) { putU32(b, fixtureOffset(0x497590) + 24, 20); }, "export name table lies outside"},
        {"a name outside", [](Bytes& b) { putU32(b, fixtureOffset(0x497590 + 40), 0x7FFFFFFF); }, "an export name lies outside"},
    };
    for (const FixtureChange& c : changes) {
        Bytes changed = bytes;
        c.change(changed);
        ASSERT_TRUE(parsePe(changed, image, error)) << c.what;
        EXPECT_FALSE(readExportNames(changed, image, names, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(PeFile, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
    // Under the sanitizers a read past the end fails the test.
    const Bytes whole = hostLikeExecutable();
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + size);
        const ExecutableCheck check = checkExecutable(cut);
        EXPECT_FALSE(check.host.fits) << size;
    }
}

TEST(PeFile, ChecksumOfAKnownFile) {
    // Two words and the length: 0x0201 + 0x0403 + 4.
    EXPECT_EQ(peChecksum(Bytes{1, 2, 3, 4}, 100), 0x0608u);
    // The checksum field is left out, and carries fold back in.
    EXPECT_EQ(peChecksum(Bytes{0xFF, 0xFF, 9, 9, 0xFF, 0xFF}, 2), 0xFFFFu + 6);
    EXPECT_EQ(peChecksum(Bytes{0xFF, 0xFF, 0x01, 0x00, 0x01}, 100), 0x0002u + 5);
}

}  // namespace
