// The request log of Log 2: after the start-up report, one `route:` line in
// Tamrix.log for each distinct file request the host makes through its two
// import slots, once per (request as the host spelt it, campaign date, what
// it got). With Log 2 the slots lead to logging wrappers of the routed
// functions, and what the routed functions call on through leads to
// observers that note which path the call went to; with Log 0 and 1 none of
// this is on the way of a routed call.
#pragma once

#include <cstdint>

#include "host/memory.h"

// The file stops taking request lines at this size; the last line says so.
constexpr std::uint32_t kRouteLogCap = 1024 * 1024;

// Makes the table of lines logged (bytesWritten: the file's size so far);
// false when there is no memory for it, and nothing is logged.
bool beginRouteLog(std::uint32_t bytesWritten);

// Points the host's slots at the logging wrappers and the routed functions'
// calls on at the observers (after installFileRouting, with what the slots
// held before).
void routeThroughLog(HostAddr findFirstFileHeld, HostAddr createFileHeld);

// What a slot held, with the logging wrappers standing for the routed
// function they wrap (a second start-up in one process finds them there).
HostAddr routedInPlaceOfLogged(HostAddr held);

// One request and what it got: copy, the dated copy's path, or null for
// the requested path; error, when the call failed (then copy is not read).
// Writes the line when it is new, and the last line once past the cap.
enum class RouteKind { Open, Search };
void logRoute(RouteKind kind, const char* request, const char* copy, bool failed, std::uint32_t error);
