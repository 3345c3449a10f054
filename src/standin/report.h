// The native stand-in of the report's platform calls (platform/report.h): a
// clock, a process and a list of loaded modules that tests set, and a log
// file kept in memory, which can be told to fail. Natively nothing is
// written to disk, so the tool that runs start-up writes no Tamrix.log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/report.h"
#include "standin/log_files.h"

struct StandinModule {
    std::string name, path;
    std::vector<std::uint8_t> image;
    // Where its image stops being readable, as for pages it protected itself.
    std::uint32_t unreadableFrom = ~0u;
};

// Back to the defaults: clock at 0, no modules, an empty executable path,
// a log that can be made, no kernel functions, all memory readable.
void resetStandinReport();

void setStandinClock(std::uint32_t milliseconds, LocalTime localTime);
void setStandinExecutable(const std::string& path, std::uint32_t processId);
void setStandinCurrentDirectory(const std::string& path);  // prefix of full paths
void setStandinModules(const std::vector<StandinModule>& modules);
void setStandinKernelFunction(const std::string& name, HostAddr address);
// The address a module's image has in the fake host space is what the
// report sees of it: module i spans [base(i), base(i) + its size).
HostAddr standinModuleBase(std::size_t index);

// Memory that platformReadable says no for, as another module's protected
// pages are (until resetStandinReport); everything else reads.
void setStandinUnreadable(const void* address, std::uint32_t length);
void clearStandinUnreadable();

// Whether memory may be had.
void setStandinAllocationFails(bool fails);
