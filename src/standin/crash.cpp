// On the fake host no handler is installed and the module is no image of
// its own; the checked read reads the fake host space.
#include <cstring>

#include "platform/crash.h"
#include "platform/hook_slot.h"
#include "standin/fake_host.h"

std::uint32_t hookSlotOffset = 0;
std::uint32_t fakeHookSlot = 0;

bool platformHookSlotCreate() { return true; }
void platformHookSlotRelease() { fakeHookSlot = 0; }
std::uint32_t platformHookSlotValue() { return fakeHookSlot; }

bool platformInstallCrashReport() { return false; }
void platformRemoveCrashReport(bool) {}
void platformCrashThreadEnding() {}

bool platformCopyIfReadable(HostAddr address, void* out, std::uint32_t length) {
    const std::uint8_t* bytes = fakeHostBytes(address, length);
    if (bytes == nullptr) return false;
    std::memcpy(out, bytes, length);
    return true;
}
