#include "dated/candidates.h"

#include "dated/folder_index.h"
#include "platform/folders.h"

// The index of the directories' contents narrows the positions: a name no
// directory lists costs no disk operation, and one listed costs the open of
// the copy at the position that lists it. Where the index cannot be sure
// (an odd name, a directory whose listing is not known, another current
// directory) it answers every position. When the copy at a position that
// the index lists is not there, the index is behind a change not yet
// signalled, and every position below it is answered, so the walk decides
// as it would alone.
namespace {

constexpr std::uint32_t kEveryPosition = 1;  // filterKey: answer each position in turn
constexpr std::uint32_t kLastWasListed = 2;  // filterKey: the last answer was a listed position

}  // namespace

CandidatePositions candidatePositions(const char* fileName, std::uint32_t nameLength, std::uint32_t stop) {
    CandidatePositions positions{fileName, nameLength, stop, nullptr, 0};
    if (stop == 0) return positions;  // nothing to answer, nothing to watch for yet
    startFolderWatch();
    if (!folderIndexCanAnswer(fileName, nameLength) || !platformIndexApplies())
        positions.filterKey = kEveryPosition;
    return positions;
}

bool nextCandidatePosition(CandidatePositions& positions, std::uint32_t* position, bool* listed) {
    *listed = false;
    if (positions.filterKey & kLastWasListed) positions.filterKey = kEveryPosition;
    if (positions.filterKey == kEveryPosition) {
        if (positions.below == 0) return false;
        *position = --positions.below;
        return true;
    }
    if (!folderIndexNext(positions.fileName, positions.nameLength, positions.below, position, listed)) {
        positions.below = 0;
        return false;
    }
    positions.below = *position;
    if (*listed) positions.filterKey |= kLastWasListed;
    return true;
}
