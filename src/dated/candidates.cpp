#include "dated/candidates.h"

CandidatePositions candidatePositions(const char* fileName, std::uint32_t nameLength, std::uint32_t stop) {
    return CandidatePositions{fileName, nameLength, stop, nullptr, 0};
}

bool nextCandidatePosition(CandidatePositions& positions, std::uint32_t* position) {
    if (positions.below == 0) return false;
    *position = --positions.below;
    return true;
}
