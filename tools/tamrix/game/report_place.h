// Where a player sends a crash report: set once for the build (cmake
// -DTAMRIX_REPORT_TO=PLACE, which INSTALL.txt says too), else wherever the
// player got Tamrix; and what to send.
#pragma once

#include <string>

#ifndef TAMRIX_REPORT_TO
#define TAMRIX_REPORT_TO ""
#endif

inline std::string reportPlace() {
    const std::string place = TAMRIX_REPORT_TO;
    return place.empty() ? "wherever you got Tamrix" : place;
}

// "send Tamrix.log, Tamrix.ini and what you did just before it to PLACE",
// or the log that holds the crash in place of Tamrix.log ("TamrixCrash.log").
inline std::string whatToSend(const std::string& log = "Tamrix.log") {
    return "send " + log + ", Tamrix.ini and what you did just before it to " + reportPlace();
}
