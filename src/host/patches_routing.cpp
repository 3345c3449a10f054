// The file-routing group: the date directories are listed, then the host's
// import slots of FindFirstFileA and CreateFileA are pointed at the routed
// functions, which call on through what the slots held. The slots are data,
// so nothing is flushed; they are written whether or not a date directory
// was found.
#include "core/exports.h"
#include "core/state.h"
#include "dated/date_directories.h"
#include "dated/route_log.h"
#include "dated/routed_calls.h"
#include "host/addresses.h"
#include "host/patch_groups.h"
#include "host/patch_writer.h"

namespace {

void pointSlotAt(HostAddr slot, HostAddr function) { writeHostBytesUnflushed(slot, &function, sizeof function); }

}  // namespace

HostAddr findFirstFileSlotHeld = 0;
HostAddr createFileSlotHeld = 0;

void installFileRouting() {
    scanDateDirectories();
    // Outside the host image the slots are not the host's and stay unread.
    findFirstFileSlotHeld = hostImageMatches ? hostRead<HostAddr>(kHostFindFirstFileSlot) : 0;
    createFileSlotHeld = hostImageMatches ? hostRead<HostAddr>(kHostCreateFileSlot) : 0;
    chainRoutedCalls(routedInPlaceOfLogged(findFirstFileSlotHeld), routedInPlaceOfLogged(createFileSlotHeld));
    pointSlotAt(kHostFindFirstFileSlot, moduleAddress(&RoutedFindFirstFileA));
    pointSlotAt(kHostCreateFileSlot, moduleAddress(&RoutedCreateFileA));
}
