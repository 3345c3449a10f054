// The start-up report: Tamrix.log in the current directory, made anew at the
// end of start-up, one fact a line (the module and process, whether the
// process is the host, the settings file and every setting as taken, each
// patch group written or left out, what the import slots held, the date
// directories and the loaded modules), at most kReportCapacity bytes. A log
// that cannot be written is skipped and changes nothing else.
#pragma once

#include <cstdint>

#include "core/report_text.h"

constexpr std::uint32_t kReportCapacity = 16 * 1024;

// The report's lines into text, start-up having taken elapsedMs.
void composeStartUpReport(ReportText& text, std::uint32_t elapsedMs);

// Composes and writes the report; with log 2 the file stays open and the
// request log follows it (dated/route_log.h).
void reportStartUp(std::uint32_t log, std::uint32_t elapsedMs);

// The name the report gives the patch group of an install step
// ("motion hook" for installMotionHook); null for another name.
const char* patchGroupName(const char* step);
