// The module's own text (the info line) as the tool prints it. The module
// writes single bytes: ASCII and the degree sign as the byte 176, which is
// the same character in Windows-1252 and Latin-1. A pipe, a file or a
// terminal of this system gets UTF-8; a Windows console gets wide
// characters, which it shows whatever its code page (437 shows the byte 176
// as a shade block).
#pragma once

#include <string>

// Writes the text and a line end to the standard output, after what printf
// has buffered there.
void printModuleLine(const std::string& text);
