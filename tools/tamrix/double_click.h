// tamrix.exe started from a double click rather than from a console.
#pragma once

#include <CLI/CLI.hpp>

// tamrix.exe started from a double click (no console but its own): prints
// the help and waits for a key, so that the window does not vanish. Returns
// false, having done nothing, when started from a console (and natively).
bool helpOnDoubleClick(CLI::App& app);
