// The names of the module's own functions, for naming an address of
// Tamrix.dll in the crash report. The DLL carries them in a section of its
// own, .tmxfn, reserved at build time and filled right after the link from
// the linker's symbols (scripts/function-table), so that the stripped DLL
// still names its functions and the same sources give the same bytes.
//
// Layout, little-endian 32-bit words: "TMXF", the entry count, then each
// entry's relative virtual address and the offset of its name in the table
// (0 for code that is not the module's own, such as the C runtime's; but the
// stack probe "___chkstk_ms" and the import thunks, "NAME (import thunk)",
// are named), in rising address order, then the names, NUL-terminated.
#pragma once

#include <cstdint>

constexpr std::uint32_t kFunctionTableCapacity = 24 * 1024;

// The reserved table (platform/windows_function_table.cpp in the DLL; an
// empty one on the fake host).
extern "C" const std::uint8_t tamrixFunctionTable[kFunctionTableCapacity];

struct FunctionAt {
    const char* name;      // null where the address is in no function of the module's own
    std::uint32_t offset;  // from the function's start
};

// The function of table that holds a relative virtual address: the entry
// with the greatest address not above it. Every read is bounded by size.
FunctionAt functionAt(const std::uint8_t* table, std::uint32_t size, std::uint32_t rva);

// The same in the module's own table (defined beside the table, so that a
// library's object holding it is linked wherever it is asked).
FunctionAt moduleFunctionAt(std::uint32_t rva);
