// tamrix.exe started from a double click rather than from a console.
#pragma once

// Whether tamrix.exe has no console but its own (a double click, or the
// Start menu); natively never.
bool startedByDoubleClick();

// For a player who never opens a console: shows status for the tool's
// folder (or, where nothing there fits, the folder above it, which holds
// the game when the zip was unpacked into a folder of its own), then
// offers the one step that fits, asking first: install, the update of
// Tamrix.dll, or uninstall; or says why none fits and what to do. Waits for
// a key before the window closes. Returns the exit status.
int offerOnDoubleClick();
