// The tool's text is UTF-8. A pipe or a file takes it as it is; a Windows
// console would show its bytes in the console's code page, so the tool's
// standard output and error, where they are a console, are led through a
// pipe whose other end writes them to the console as wide characters, in
// the order written. Natively nothing changes.
#pragma once

// Leads the console streams through the pipe (from here on, everything
// printf, fputs and the iostreams write); the pipe is drained at exit.
void writeConsoleAsWideText();

// Returns once everything written so far is on the console (before a
// program the tool starts writes there itself).
void waitForConsoleText();

// Everything written so far on the console, and the streams closed; what
// runs at exit (and what a test calls to read the console after).
void finishConsoleText();

// The handle the standard stream (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE,
// STD_INPUT_HANDLE) had before: the console, for a program the tool starts.
void* originalStandardHandle(unsigned long which);
