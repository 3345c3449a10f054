// A file the tool writes for its user (a CSV, an SVG), named on the command line.
#pragma once

#include <string>

// Why a file cannot be written at path, seen before any work is done: the
// path names a folder, or its folder is not there; empty otherwise.
std::string outputProblem(const std::string& path);

// Writes the file; on failure the system's reason, else empty.
std::string writeText(const std::string& path, const std::string& text);
