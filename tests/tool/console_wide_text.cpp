// The tool's UTF-8 text on a Windows console, run on a terminal (Wine gives
// the program a console there): led through writeConsoleAsWideText, what
// printf, fputs and the standard error write must land in the console's
// cells as the characters they encode, under the code page 437 of an
// English Windows console, and in the order written; a character whose
// bytes come in two writes whole; and all of it before what another writer
// puts on the console once waitForConsoleText returns.
#include <windows.h>

#include <cstdio>
#include <string>

#include "console_cells.h"
#include "system/console_text.h"

int main() {
    const HANDLE console = englishConsole();
    if (console == nullptr) return 1;
    const COORD start = cursor(console);

    writeConsoleAsWideText();
    std::printf("Spiele \xC3\x9C\\SPIEL_\xC3\x9C.exe\n");
    std::fputs("stra\xC3", stdout);
    std::fputs("\x9F" "e \xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\n", stdout);
    std::fprintf(stderr, "error: caf\xC3\xA9\n");
    std::printf("last\n");
    waitForConsoleText();
    DWORD written = 0;
    WriteConsoleW(originalStandardHandle(STD_OUTPUT_HANDLE), L"another\n", 8, &written, nullptr);
    finishConsoleText();
    // The descriptor's own handle went with the pipe; the console's again now.
    const HANDLE shown = GetStdHandle(STD_OUTPUT_HANDLE);

    const std::wstring expected[] = {L"Spiele \u00DC\\SPIEL_\u00DC.exe", L"stra\u00DFe \u0418\u0433\u0440\u0430",
                                     L"error: caf\u00E9", L"last", L"another"};
    int failures = 0;
    for (SHORT row = 0; row < 5; ++row) {
        const std::wstring& line = expected[row];
        const std::wstring text =
            cells(shown, COORD{0, static_cast<SHORT>(start.Y + row)}, static_cast<DWORD>(line.size()));
        if (text != line) {
            std::fprintf(stderr, "FAIL: line %d shows", row + 1);
            for (const wchar_t c : text) std::fprintf(stderr, " %04x", static_cast<unsigned>(c));
            std::fprintf(stderr, "\n");
            ++failures;
        }
    }
    if (failures == 0) std::fprintf(stderr, "the console shows the tool's text in the order written\n");
    return failures == 0 ? 0 : 1;
}
