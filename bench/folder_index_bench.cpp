// The index of the date directories' contents at 1024 directories of 200
// files each: reading every directory into it (what the watcher does after
// the first routed call), the memory it then holds, and one lookup of a
// name held by the newest directory, by the oldest, and by none.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/state.h"
#include "dated/folder_index.h"
#include "standin/folders.h"

namespace {

constexpr std::uint32_t kDirectories = 1024;
constexpr int kFilesEach = 200;

// Distinct names in every directory (the worst case for memory), or the
// same 200 names in each (many dated copies of the same files).
void layOutTable(bool distinct) {
    clearStandinFolders();
    folderIndexClear();
    dateDirCount = kDirectories;
    for (std::uint32_t d = 0; d < kDirectories; ++d) {
        std::snprintf(dateDirs[d], kDateDirEntrySize, "date\\1%05u", d);
        std::vector<StandinFolderEntry> entries;
        for (int f = 0; f < kFilesEach; ++f) {
            char name[32];
            if (distinct) std::snprintf(name, sizeof name, "d%04u-file%03d.dat", d, f);
            else std::snprintf(name, sizeof name, "file%03d.dat", f);
            entries.push_back({name, ""});
        }
        if (d == 0) entries.push_back({"older.dat", ""});
        if (d == kDirectories - 1) entries.push_back({"newest.dat", ""});
        setStandinFolder(dateDirs[d], entries);
    }
}

void readEveryDirectory() {
    for (std::uint32_t d = 0; d < kDirectories; ++d) folderIndexRefresh(d, dateDirs[d]);
}

void BM_IndexReadAll(benchmark::State& state) {
    layOutTable(state.range(0) != 0);
    for (auto _ : state) {
        folderIndexClear();
        readEveryDirectory();
    }
    state.counters["bytes"] = static_cast<double>(folderIndexBytes());
    state.counters["bytes_per_name"] =
        static_cast<double>(folderIndexBytes()) / (kDirectories * static_cast<double>(kFilesEach));
    clearStandinFolders();
    folderIndexClear();
}
BENCHMARK(BM_IndexReadAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IndexLookup(benchmark::State& state) {
    layOutTable(true);
    readEveryDirectory();
    const char* names[] = {"newest.dat", "older.dat", "none.dat"};
    const char* name = names[state.range(0)];
    const auto length = static_cast<std::uint32_t>(std::strlen(name));
    for (auto _ : state) {
        std::uint32_t position = 0;
        bool listed = false;
        benchmark::DoNotOptimize(folderIndexNext(name, length, kDirectories, &position, &listed));
        benchmark::DoNotOptimize(position);
    }
    state.SetLabel(name);
    clearStandinFolders();
    folderIndexClear();
}
BENCHMARK(BM_IndexLookup)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
