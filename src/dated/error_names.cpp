#include "dated/error_names.h"

#include <cstdio>

namespace {

struct ErrorName {
    std::uint32_t code;
    const char* name;
};

// The codes CreateFileA and FindFirstFileA give for a file that a player
// can do something about; the text is the system's message, shortened.
constexpr ErrorName kNames[] = {
    {2, "file not found"},        {3, "path not found"},          {4, "too many open files"},
    {5, "access denied"},         {15, "drive not found"},        {21, "device not ready"},
    {32, "in use by another process"}, {33, "locked by another process"}, {53, "network path not found"},
    {80, "file exists"},          {87, "invalid parameter"},      {112, "disk full"},
    {123, "invalid name"},        {161, "bad path name"},         {183, "already exists"},
    {206, "name too long"},       {1920, "file cannot be accessed"},
};

}  // namespace

const char* systemErrorName(std::uint32_t code) {
    for (const ErrorName& entry : kNames)
        if (entry.code == code) return entry.name;
    return nullptr;
}

void describeSystemError(std::uint32_t code, char* out, std::uint32_t size) {
    const char* name = systemErrorName(code);
    if (name != nullptr)
        std::snprintf(out, size, "%s (%u)", name, static_cast<unsigned>(code));
    else
        std::snprintf(out, size, "error %u", static_cast<unsigned>(code));
}
