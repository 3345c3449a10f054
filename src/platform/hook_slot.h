// Where a hook notes itself on entry (core/hook_trace.h). In the DLL the
// slot is a thread-local-storage index of the kernel's, written straight
// into the thread's own block at FS:[offset]: the compiler's thread-local
// variables are emulated under MinGW and allocate on a thread's first use,
// which no hook may do. The slot is taken at start-up; without one (every
// direct index in use) hooks note nothing. A module library on the fake host
// has one slot for the process.
#pragma once

#include <cstdint>

#include "core/hook_trace.h"

// The slot's offset in the thread's information block, 0 when there is none.
extern std::uint32_t hookSlotOffset;

#if defined(_WIN32) && defined(__i386__) && !defined(TAMRIX_FAKE_HOST)
inline void noteHookEntered(Hook hook) {
    const std::uint32_t at = hookSlotOffset;
    if (at != 0) __asm__ volatile("movl %1, %%fs:(%0)" : : "r"(at), "ri"(static_cast<std::uint32_t>(hook)));
}
#else
extern std::uint32_t fakeHookSlot;
inline void noteHookEntered(Hook hook) { fakeHookSlot = static_cast<std::uint32_t>(hook); }
#endif

// Takes the slot (at start-up); false when there is none.
bool platformHookSlotCreate();
void platformHookSlotRelease();
// What the slot holds on the calling thread (0: no hook entered yet).
std::uint32_t platformHookSlotValue();
