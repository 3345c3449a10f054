// The tool's command line on CLI11: help and the version print and exit 0;
// every usage error, an unknown command among them, prints what is wrong in
// the tool's own words on one line and which --help gives the usage, and
// exits 2 (CLI11's own codes would tell a script nothing it could use).
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <string>

// Parses and runs the command named (its callback exits with the command's
// status); returns the status when the line names none or is malformed.
int runCommandLine(CLI::App& app, int argc, char** argv);

// An option value checked before it is taken: PROBLEM says what is wrong
// with a value ("18-07-01 is not ...") or nothing; the usage error then
// reads "--date 18-07-01 is not ...".
CLI::Validator checkedBy(std::function<std::string(const std::string&)> problem);

// A whole number least..most; otherwise "takes WHAT, not VALUE".
CLI::Validator wholeNumber(std::int64_t least, std::int64_t most, const std::string& what);
