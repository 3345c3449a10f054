/*
 * Rebuilds the date-directory table from a single listing; a failed listing leaves it empty.
 */
#include "dated/date_directories.h"

#include <cstring>

#include "platform/files.h"

void scanDateDirectories() {
    dateDirCount = 0;
    ListedEntry entry;
    const WinHandle listing = platformListFirst("date\\*", &entry);
    if (listing == invalidHandle()) return;
    do {
        if ((entry.attributes & kDirectoryAttribute) == 0 || entry.name[0] == '.') continue;
        const std::size_t length = std::strlen(entry.name);
        // The limit is 260 - 5 - 1 = 254; continue still advances the listing.
        if (length > kLongestDateDirName) continue;
        char* slot = dateDirs[dateDirCount];
        std::memcpy(slot, kDateDirPrefix, kDateDirPrefixLength);
        std::memcpy(slot + kDateDirPrefixLength, entry.name, length + 1);
        // Leaves before slot 1024, past the table's end, could be written; the listing is still
        // closed.
        if (++dateDirCount == kDateDirCapacity) break;
    } while (platformListNext(listing, &entry));
    platformListClose(listing);
}
