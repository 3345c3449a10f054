// Work that mostly waits on the system (listing directories), spread over a
// few threads: the system answers several at once in little more than the
// time of one.
#pragma once

#include <cstddef>
#include <functional>

// Runs WORK(i) for every i below COUNT, some at the same time, and returns
// when all are done. Each WORK(i) may touch only what is its own.
void inParallel(std::size_t count, const std::function<void(std::size_t)>& work);
