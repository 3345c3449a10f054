// What the routed functions call for the dated try and the fallback: the
// function that each host import slot held before installFileRouting
// pointed it at them. With no other plug-in that is the kernel's own; a
// plug-in that hooked the slot earlier keeps seeing every call the host
// makes through it.
#pragma once

#include "host/memory.h"

// Keeps the slots' former values: 0, or one of the routed functions
// themselves (a second start-up in the same process), stands for the
// module's own imports.
void chainRoutedCalls(HostAddr findFirstFileHeld, HostAddr createFileHeld);
