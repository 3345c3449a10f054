// The DLL's table of its own functions (core/function_table.h): zeros at the
// link, in a read-only section of its own that scripts/function-table then
// fills in the linked file. It is defined in assembly so that the compiler,
// which would see a table of zeros, reads what the file holds.
#include "core/function_table.h"

static_assert(kFunctionTableCapacity == 24576);
__asm__(".section .tmxfn,\"dr\"\n"
        ".globl _tamrixFunctionTable\n"
        ".p2align 4\n"
        "_tamrixFunctionTable:\n"
        ".space 24576\n"
        ".text\n");

FunctionAt moduleFunctionAt(std::uint32_t rva) { return functionAt(tamrixFunctionTable, kFunctionTableCapacity, rva); }
