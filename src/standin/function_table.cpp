// On the fake host the module is no DLL of its own: its table names nothing.
#include "core/function_table.h"

extern "C" constinit const std::uint8_t tamrixFunctionTable[kFunctionTableCapacity] = {};

FunctionAt moduleFunctionAt(std::uint32_t rva) { return functionAt(tamrixFunctionTable, kFunctionTableCapacity, rva); }
