#include "double_click.h"

#if defined(_WIN32)
#include <conio.h>
#include <windows.h>
#endif

#include <cstdio>

bool helpOnDoubleClick(CLI::App& app) {
#if defined(_WIN32)
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1) return false;
    if (app.get_name().empty()) app.name("tamrix");
    std::printf("%s\nThis is a command-line tool: open a command prompt in this folder and run, for example,\n"
                "  tamrix host GAME.exe\n  tamrix install GAME.exe\n\nPress a key to close this window.\n",
                app.help().c_str());
    std::fflush(stdout);
    _getch();
    return true;
#else
    (void)app;
    return false;
#endif
}
