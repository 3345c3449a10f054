// What the date directories hold, by file name: for each directory of the
// table (dateDirs), the names its listing gave, long and short (8.3), with
// ASCII letters folded to lower case, since the file system finds a file by
// either name whatever its case. A routed call asks which positions below
// its walk's stop may hold a name; a directory whose listing is not known
// (never read, failed, or no longer watched) may hold any name and is
// answered as "ask the disk".
//
// Lookups take the index's lock shared, changes take it exclusive, so
// routed calls on many threads go on together. Refreshes come from one
// thread at a time (the watcher). Memory follows the names the directories
// list now: names no directory lists any more are let go once they
// outnumber the listed ones. A lookup allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether the index can answer for a request's file name. It cannot for a
// name that the file system may match to a listed entry in ways other than
// by ASCII case: bytes of 0x80 and above or below 0x20, one of / : * ? " < > |,
// a trailing dot or space (which also covers "." and ".."), and the reserved
// device names (NUL, CON, COM1 and the like, with or without an extension),
// which open a device wherever they are asked for.
bool folderIndexCanAnswer(const char* name, std::uint32_t length);

// The greatest position below `below` that may hold the name: one whose
// listing holds it (*listed = true), or one whose listing is not known
// (*listed = false). False when no position below is left. The name must
// be one that folderIndexCanAnswer accepts.
bool folderIndexNext(const char* name, std::uint32_t length, std::uint32_t below, std::uint32_t* position,
                     bool* listed);

// Reads the listing of `directory`, the path of the table's entry at the
// position, afresh and puts it in place of what the index held for it. A
// failed listing, a listed name the index cannot be sure of, or a lack of
// memory leaves the directory not known.
void folderIndexRefresh(std::uint32_t position, const char* directory);

// The directory's listing is no longer known (its watch was lost).
void folderIndexForget(std::uint32_t position);

// No directory's listing is known.
void folderIndexForgetAll();

// Releases every name; every directory is not known.
void folderIndexClear();

// The bytes the index holds, for the benchmarks and the tests.
std::size_t folderIndexBytes();

// Starts the watcher that keeps the index true (dated/folder_watch.cpp),
// once per load; cheap after the first call.
void startFolderWatch();
