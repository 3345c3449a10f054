// The executable reader's bounds on what a header claims, and the checksum
// install writes, on a file of the host's size.
#include "pe/pe_file.h"

#include <gtest/gtest.h>

#include "pe/host_build.h"
#include "tool/pe/pe_fixture.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// NumberOfRvaAndSizes as the loader takes it: at most 16 directories,
// whatever the header says, so a huge count costs nothing and the host
// check answers as for the fixture.
TEST(PeFile, TheDirectoryCountIsTakenAsAtMostSixteen) {
    const struct {
        std::uint32_t count;
        std::size_t directories;
    } cases[] = {{0x20000000, 16}, {0xFFFFFFFF, 16}, {0x80000000, 16}, {17, 16}, {16, 16}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "NumberOfRvaAndSizes " << hex32(c.count));
        Bytes file = hostLikeExecutable();
        putU32(file, kFixtureOptional + 92, c.count);
        PeImage image;
        std::string error;
        ASSERT_TRUE(parsePe(file, image, error)) << error;
        EXPECT_EQ(image.directories.size(), c.directories);
        EXPECT_EQ(image.directory(kImportDirectory).rva, kFixtureImportsRva);
        const ExecutableCheck check = checkExecutable(file);
        EXPECT_TRUE(check.host.fits) << check.host.reason;
    }
}

// A file of the host's size (5 MB and an odd byte): the fixture's headers,
// with a checksum already in them, and pseudo-random bytes after them.
Bytes hostSizedFile() {
    Bytes file = hostLikeExecutable();
    putU32(file, kFixtureOptional + 64, 0x12345678);
    std::uint32_t state = 0x2F6B1D35;
    file.resize(5 * 1024 * 1024 + 1);
    for (std::size_t i = kFixtureFileSize; i < file.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        file[i] = static_cast<std::uint8_t>(state >> 24);
    }
    return file;
}

// The value the system's own checksum of mapped files gives for that file:
// the carry of every 16-bit word folded in at once, as the loader sums, not
// once at the end.
constexpr std::uint32_t kHostSizedChecksum = 0x0050D482;

TEST(PeFile, ChecksumAgreesWithTheSystemsOnAFileOfTheHostsSize) {
    const Bytes file = hostSizedFile();
    PeImage image;
    std::string error;
    ASSERT_TRUE(parsePe(file, image, error)) << error;
    const std::uint32_t sum = peChecksum(file, image.checksumOffset());
    EXPECT_EQ(sum, kHostSizedChecksum);
#if defined(_WIN32)
    using CheckSumMappedFileFn = void*(WINAPI*)(void*, DWORD, DWORD*, DWORD*);
    HMODULE imagehlp = LoadLibraryA("imagehlp.dll");
    ASSERT_NE(imagehlp, nullptr);
    const auto checkSumMappedFile =
        reinterpret_cast<CheckSumMappedFileFn>(reinterpret_cast<void*>(GetProcAddress(imagehlp, "CheckSumMappedFile")));
    ASSERT_NE(checkSumMappedFile, nullptr);
    DWORD inHeader = 0, computed = 0;
    Bytes mapped = file;
    EXPECT_NE(checkSumMappedFile(mapped.data(), static_cast<DWORD>(mapped.size()), &inHeader, &computed), nullptr);
    EXPECT_EQ(inHeader, 0x12345678u);
    EXPECT_EQ(sum, computed);
    FreeLibrary(imagehlp);
#endif
}

}  // namespace
