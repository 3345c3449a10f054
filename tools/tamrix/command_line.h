// The tool's command line on CLI11: help and the version print and exit 0;
// every usage error, an unknown command among them, prints what is wrong
// and the usage of its command and exits 2 (CLI11's own codes would tell a
// script nothing it could use).
#pragma once

#include <CLI/CLI.hpp>

// Parses and runs the command named (its callback exits with the command's
// status); returns the status when the line names none or is malformed.
int runCommandLine(CLI::App& app, int argc, char** argv);
