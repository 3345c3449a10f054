// File routing: the host's import slots of FindFirstFileA and CreateFileA
// point at the routed functions. The slots are data, so nothing is flushed.
#include "core/exports.h"
#include "host/addresses.h"
#include "host/patch_groups.h"
#include "host/patch_writer.h"

void installFileRouting() {
    const HostAddr findFirst = moduleAddress(&RoutedFindFirstFileA);
    const HostAddr create = moduleAddress(&RoutedCreateFileA);
    writeHostBytesUnflushed(kHostFindFirstFileSlot, &findFirst, 4);
    writeHostBytesUnflushed(kHostCreateFileSlot, &create, 4);
}
