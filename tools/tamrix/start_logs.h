// The logs a folder's starts wrote (Tamrix.log, or Tamrix2.log ...
// Tamrix4.log where a start could not take it: another game's live log, a
// crash a viewer held), and which of them the last start wrote: the one
// whose start-up report is the latest. tamrix status reports on that start,
// and tamrix dates --timeline checks its requests.
#pragma once

#include <string>

#include "game/startup_log.h"
#include "system/virtual_store.h"

// The start-up report at LOG (the VirtualStore's copy where there is one),
// read as far as the report goes; false when there is none. UNREADABLE: the
// file is there but could not be read (a folder, no access), PROBLEM why.
bool readLastStart(const GameFile& log, StartupReport& start, std::string& problem, bool& unreadable);

// The log the last start in FOLDER wrote, and its report in START: of the
// folder's logs, the one whose report's date and time are the latest (of
// two in the same second, the later name, as the module counts them);
// Tamrix.log where none holds a report (false then, PROBLEM and UNREADABLE
// as readLastStart says of Tamrix.log).
bool lastStartLog(const std::string& folder, GameFile& log, StartupReport& start, std::string& problem,
                  bool& unreadable);
