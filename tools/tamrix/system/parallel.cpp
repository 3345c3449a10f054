#include "system/parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// More threads than this gain nothing on a disk and cost memory; fewer than
// this many items are not worth a thread.
constexpr unsigned kMostThreads = 4;
constexpr std::size_t kItemsPerThread = 16;

}  // namespace

void inParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({kMostThreads, cores, count / kItemsPerThread});
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those started, and this one, do the rest
        }
    }
    run();
    for (std::thread& helper : helpers) helper.join();
}
