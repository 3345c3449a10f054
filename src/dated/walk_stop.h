// The walk's stop for a date string, remembered from the last routed call
// that asked while the index applies: the table does not change after its
// scan, so the stop depends on the date string alone, and a campaign's date
// changes seldom. Without
// it every routed call would compare its date string with each entry up to
// the stop, at 1024 entries a walk over some 260 KiB of table.
#pragma once

#include <cstdint>

// walkStop(dateString) for a six-character date string.
std::uint32_t rememberedWalkStop(const char* dateString);

// The watcher starts on the table as it is: nothing remembered holds.
void forgetWalkStop();
