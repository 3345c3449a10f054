// What a Windows console shows, for the programs that test what the tool
// writes there (run on a terminal, where Wine gives a program a console).
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// The characters of the console's cells from POSITION on.
inline std::wstring cells(HANDLE console, COORD position, DWORD count) {
    std::wstring text(count, L'\0');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, text.data(), count, position, &read);
    text.resize(read);
    return text;
}

// The standard output's console, set to the code page 437 of an English
// Windows console; null, said, where the output is no console.
inline HANDLE englishConsole() {
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode)) {
        std::fprintf(stderr, "FAIL: the standard output is no console (run this on a terminal)\n");
        return nullptr;
    }
    SetConsoleOutputCP(437);
    return console;
}

inline COORD cursor(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    return info.dwCursorPosition;
}
