// A small executable that passes for the host build: a 32-bit image at
// 0x400000 whose image spans the host's range, with KERNEL32.dll's
// FindFirstFileA and CreateFileA in the host's two import slots (and five
// kernel functions between them) and msvcrt.dll's fopen after them. Only
// the import section has file data. Tests change its bytes at the offsets
// named here.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "pe/pe_file.h"

constexpr std::uint32_t kFixtureNt = 0x80;
constexpr std::uint32_t kFixtureOptional = kFixtureNt + 24;
constexpr std::uint32_t kFixtureSectionTable = kFixtureOptional + 0xE0;
constexpr std::uint32_t kFixtureImportsRva = 0x497000, kFixtureImportsFile = 0x200;
constexpr std::uint32_t kFixtureFileSize = 0x800;

// A row of a table of changes to the fixture: what it is, the change, and a
// part of the verdict or refusal it must give.
struct FixtureChange {
    const char* what;
    std::function<void(Bytes&)> change;
    const char* reason;
};

// The file offset of an RVA in the import section.
constexpr std::uint32_t fixtureOffset(std::uint32_t rva) { return rva - kFixtureImportsRva + kFixtureImportsFile; }

constexpr const char* kFixtureKernelFunctions[] = {"FindFirstFileA", "FindNextFileA", "FindClose", "GetTickCount",
                                                   "ReadFile",       "CloseHandle",   "CreateFileA"};
// Hint/name entries of the kernel functions, 32 bytes apart, then fopen's.
constexpr std::uint32_t kFixtureHintNames = 0x497400;
constexpr std::uint32_t kFixtureKernelName = 0x497300, kFixtureCrtName = 0x497310;

inline void putU32(Bytes& bytes, std::uint32_t offset, std::uint32_t value) { writeU32(bytes, offset, value); }
inline void putText(Bytes& bytes, std::uint32_t offset, const char* text) {
    std::memcpy(&bytes[offset], text, std::strlen(text) + 1);
}

inline Bytes hostLikeExecutable() {
    Bytes b(kFixtureFileSize, 0);
    b[0] = 'M';
    b[1] = 'Z';
    putU32(b, 0x3C, kFixtureNt);
    putText(b, kFixtureNt, "PE");
    writeU16(b, kFixtureNt + 4, kMachineI386);
    writeU16(b, kFixtureNt + 6, 2);
    writeU16(b, kFixtureNt + 20, 0xE0);
    writeU16(b, kFixtureNt + 22, 0x0103);
    const std::uint32_t o = kFixtureOptional;
    writeU16(b, o, 0x10B);
    putU32(b, o + 16, 0x1000);      // entry point
    putU32(b, o + 28, 0x400000);    // image base
    putU32(b, o + 32, 0x1000);      // section alignment
    putU32(b, o + 36, 0x200);       // file alignment
    writeU16(b, o + 40, 4);
    writeU16(b, o + 48, 4);
    putU32(b, o + 56, 0x498000);    // size of image
    putU32(b, o + 60, 0x200);       // size of headers
    writeU16(b, o + 68, 3);         // console
    putU32(b, o + 72, 0x100000);
    putU32(b, o + 76, 0x1000);
    putU32(b, o + 80, 0x100000);
    putU32(b, o + 84, 0x1000);
    putU32(b, o + 92, 16);
    putU32(b, o + 96 + 8, kFixtureImportsRva);  // import directory
    putU32(b, o + 96 + 12, 3 * 20);

    const std::uint32_t s = kFixtureSectionTable;
    putText(b, s, ".text");
    putU32(b, s + 8, 0x496000);
    putU32(b, s + 12, 0x1000);
    putU32(b, s + 36, 0xE0000020);
    putText(b, s + 40, ".idata");
    putU32(b, s + 48, 0x1000);
    putU32(b, s + 52, kFixtureImportsRva);
    putU32(b, s + 56, 0x600);
    putU32(b, s + 60, kFixtureImportsFile);
    putU32(b, s + 76, 0xC0000040);

    // KERNEL32.dll: lookup table at 0x497100, address table at the host's
    // FindFirstFileA slot; msvcrt.dll: 0x497180 and 0x497580.
    const std::uint32_t d = fixtureOffset(kFixtureImportsRva);
    putU32(b, d, 0x497100);
    putU32(b, d + 12, kFixtureKernelName);
    putU32(b, d + 16, 0x497524);
    putU32(b, d + 20, 0x497180);
    putU32(b, d + 32, kFixtureCrtName);
    putU32(b, d + 36, 0x497580);
    putText(b, fixtureOffset(kFixtureKernelName), "KERNEL32.dll");
    putText(b, fixtureOffset(kFixtureCrtName), "msvcrt.dll");
    std::uint32_t k = 0;
    for (const char* name : kFixtureKernelFunctions) {
        const std::uint32_t hintName = kFixtureHintNames + 32 * k;
        putText(b, fixtureOffset(hintName) + 2, name);
        putU32(b, fixtureOffset(0x497100) + 4 * k, hintName);
        putU32(b, fixtureOffset(0x497524) + 4 * k, hintName);
        ++k;
    }
    const std::uint32_t fopenName = kFixtureHintNames + 32 * k;
    putText(b, fixtureOffset(fopenName) + 2, "fopen");
    putU32(b, fixtureOffset(0x497180), fopenName);
    putU32(b, fixtureOffset(0x497580), fopenName);
    return b;
}

// An export directory naming the given functions, at the end of the import
// section, as a DLL has it.
inline void addExports(Bytes& b, std::initializer_list<const char*> functions) {
    constexpr std::uint32_t directory = 0x497590, names = directory + 40;
    putU32(b, kFixtureOptional + 96, directory);
    putU32(b, kFixtureOptional + 100, 40);
    putU32(b, fixtureOffset(directory) + 24, static_cast<std::uint32_t>(functions.size()));
    putU32(b, fixtureOffset(directory) + 32, names);
    std::uint32_t text = names + 4 * static_cast<std::uint32_t>(functions.size()), i = 0;
    for (const char* function : functions) {
        putU32(b, fixtureOffset(names) + 4 * i++, text);
        putText(b, fixtureOffset(text), function);
        text += static_cast<std::uint32_t>(std::strlen(function)) + 1;
    }
}

// The hint/name entry of a kernel function of the fixture.
inline std::uint32_t fixtureFunctionName(const char* name) {
    std::uint32_t k = 0;
    while (std::strcmp(kFixtureKernelFunctions[k], name) != 0) ++k;
    return fixtureOffset(kFixtureHintNames + 32 * k) + 2;
}
