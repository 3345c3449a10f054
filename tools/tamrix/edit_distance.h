// How far apart two words are, for the tool's "did you mean" suggestions.
#pragma once

#include <cstddef>
#include <string>

// Edits from a to b: insertions, deletions, replacements, and a swap of
// neighbours as one. Bytes are compared as they are.
std::size_t editDistance(const std::string& a, const std::string& b);
