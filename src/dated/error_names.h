// The Windows error codes a routed open or search can end in, named as the
// log writes them: "file not found (2)", or "error N" for a code without a
// name here.
#pragma once

#include <cstdint>

// The name of a system error code, without its number; nullptr for a code
// without a name here.
const char* systemErrorName(std::uint32_t code);

// "NAME (N)" or "error N" into out (NUL-terminated, cut to size).
void describeSystemError(std::uint32_t code, char* out, std::uint32_t size);
