// Which positions of the date-directory table, below the walk's stop, may
// hold a file of a given name: the question the reversed walk asks before
// it tests a candidate on disk. An answer may name a position whose
// directory lacks the file (the disk test settles it) but must never leave
// out one that holds it, and comes greatest position first. The index of
// the directories' contents (dated/folder_index.h) narrows it; a file added
// while the host runs is seen from the moment its directory's change has
// been signalled and read.
#pragma once

#include <cstdint>

struct CandidatePositions {
    const char* fileName;     // NUL-terminated, not empty
    std::uint32_t nameLength;
    std::uint32_t below;      // every answer still to come lies below this position
    // Room for a filter's own state during one call; unused here.
    const void* filterState;
    std::uint32_t filterKey;
};

// The positions below stop that may hold fileName.
CandidatePositions candidatePositions(const char* fileName, std::uint32_t nameLength, std::uint32_t stop);

// The greatest position not yet answered; false when none is left. *listed
// tells whether the index lists the name at that position in a listing it
// knows (so the copy is there unless the index is behind a change).
bool nextCandidatePosition(CandidatePositions& positions, std::uint32_t* position, bool* listed);
