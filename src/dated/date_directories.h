// The table of date directories (dateDirs, dateDirCount in core/state.h),
// listed once at start-up.
#pragma once

#include <cstdint>

#include "core/state.h"

// Every entry starts with this prefix; the directory's name follows it.
constexpr char kDateDirPrefix[] = "date\\";
constexpr std::uint32_t kDateDirPrefixLength = sizeof kDateDirPrefix - 1;

// The longest directory name that fits an entry with its prefix and NUL;
// a longer one is left out of the table and takes no place in it.
constexpr std::uint32_t kLongestDateDirName = kDateDirEntrySize - kDateDirPrefixLength - 1;

// Lists "date\*" into the table in the listing's order: directories only, no
// name that begins with '.', at most kDateDirCapacity entries.
void scanDateDirectories();
