// The tool's UTF-8 text on a Windows console, run on a terminal (Wine gives
// the program a console there): led through writeConsoleAsWideText, what
// printf, fputs and the standard error write must land in the console's
// cells as the characters they encode, under the code page 437 of an
// English Windows console, and in the order written; a character whose
// bytes come in two writes whole.
#include <windows.h>

#include <cstdio>
#include <string>

#include "game/console_text.h"

namespace {

std::wstring cells(HANDLE console, COORD position, DWORD count) {
    std::wstring text(count, L'\0');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, text.data(), count, position, &read);
    text.resize(read);
    return text;
}

COORD cursor(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    return info.dwCursorPosition;
}

}  // namespace

int main() {
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode)) {
        std::fprintf(stderr, "FAIL: the standard output is no console (run this on a terminal)\n");
        return 1;
    }
    SetConsoleOutputCP(437);
    const COORD start = cursor(console);

    writeConsoleAsWideText();
    std::printf("Spiele \xC3\x9C\\SPIEL_\xC3\x9C.exe\n");
    std::fputs("stra\xC3", stdout);
    std::fputs("\x9F" "e \xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\n", stdout);
    std::fprintf(stderr, "error: caf\xC3\xA9\n");
    std::printf("last\n");
    finishConsoleText();

    const std::wstring expected[] = {L"Spiele \u00DC\\SPIEL_\u00DC.exe", L"stra\u00DFe \u0418\u0433\u0440\u0430",
                                     L"error: caf\u00E9", L"last"};
    int failures = 0;
    for (SHORT row = 0; row < 4; ++row) {
        const std::wstring& line = expected[row];
        const std::wstring shown =
            cells(console, COORD{0, static_cast<SHORT>(start.Y + row)}, static_cast<DWORD>(line.size()));
        if (shown != line) {
            std::fprintf(stderr, "FAIL: line %d shows", row + 1);
            for (const wchar_t c : shown) std::fprintf(stderr, " %04x", static_cast<unsigned>(c));
            std::fprintf(stderr, "\n");
            ++failures;
        }
    }
    if (failures == 0) std::fprintf(stderr, "the console shows the tool's text in the order written\n");
    return failures == 0 ? 0 : 1;
}
