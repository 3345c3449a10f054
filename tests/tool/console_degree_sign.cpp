// printModuleLine on a Windows console, run on a terminal (Wine gives the
// program a console there): the info line's degree sign must land in the
// console's cells as U+00B0 under the code page 437 of an English Windows
// console, where the module's byte 176 written as it is shows a shade block.
#include <windows.h>

#include <cstdio>
#include <string>

#include "console_cells.h"
#include "module_text.h"

int main() {
    const HANDLE console = englishConsole();
    if (console == nullptr) return 1;
    int failures = 0;

    // The check can tell the two apart: the byte itself shows otherwise.
    const COORD before = cursor(console);
    DWORD written = 0;
    WriteFile(console, "\xB0\r\n", 3, &written, nullptr);
    if (cells(console, before, 1) == L"\u00B0") {
        std::fprintf(stderr, "FAIL: this console shows the byte 176 as a degree sign; it cannot test\n");
        ++failures;
    }

    const COORD start = cursor(console);
    printModuleLine("T: -3 (\xB0" "C), P: 602 (mmHg)");
    const std::wstring expected = L"T: -3 (\u00B0C)";
    const std::wstring shown = cells(console, start, static_cast<DWORD>(expected.size()));
    if (shown != expected) {
        std::fprintf(stderr, "FAIL: the console shows the info line as");
        for (const wchar_t c : shown) std::fprintf(stderr, " %04x", static_cast<unsigned>(c));
        std::fprintf(stderr, "\n");
        ++failures;
    }
    if (failures == 0) std::fprintf(stderr, "console shows the degree sign\n");
    return failures == 0 ? 0 : 1;
}
