// Words of a command the tool prints, quoted for the shell it names: cmd's
// two readings of a line (its variables first, then its quotes, then the
// program's own splitting by the C runtime's rules) and sh's single quotes.
// That the lines work when pasted is shown end to end in
// tests/tool/game/pasted_commands.sh; these are the forms.
#include "system/shell_words.h"

#include <gtest/gtest.h>

namespace {

struct Quoted {
    const char* word;
    const char* cmd;
    const char* sh;
};

TEST(ShellWords, EachWordAsItsShellTakesItBack) {
    const Quoted cases[] = {
        {"GAME.exe", "GAME.exe", "GAME.exe"},
        {"C:\\Games\\GAME.exe", "C:\\Games\\GAME.exe", "'C:\\Games\\GAME.exe'"},
        {"./game/GAME.exe", "./game/GAME.exe", "./game/GAME.exe"},
        {"", "\"\"", "''"},
        {"Jeux Été/GAME.exe", "\"Jeux Été/GAME.exe\"", "'Jeux Été/GAME.exe'"},
        {"Игры Ω", "\"Игры Ω\"", "'Игры Ω'"},
        {"Été", "Été", "'Été'"},
        // cmd's own characters between quotes; sh's, and its quote closed and escaped.
        {"a&b^c!d", "\"a&b^c!d\"", "'a&b^c!d'"},
        {"it's $HOME `id`", "\"it's $HOME `id`\"", "'it'\\''s $HOME `id`'"},
        {"~/games", "~/games", "'~/games'"},
        // A '%' outside the quotes, each followed by one, so no variable is read.
        {"100%PATH%x", "\"100\"%\"PATH\"%\"x\"", "'100%PATH%x'"},
        {"%", "\"\"%\"\"", "'%'"},
        // Backslashes before a closing quote doubled, the others left.
        {"C:\\Jeux Été\\", "\"C:\\Jeux Été\\\\\"", "'C:\\Jeux Été\\'"},
        {"C:\\a b\\%x", "\"C:\\a b\\\\\"%\"x\"", "'C:\\a b\\%x'"},
    };
    for (const Quoted& c : cases) {
        EXPECT_EQ(cmdWord(c.word), c.cmd) << c.word;
        EXPECT_EQ(shWord(c.word), c.sh) << c.word;
    }
}

TEST(ShellWords, ToolCommandsStartWithTheToolsName) {
#if defined(_WIN32)
    EXPECT_EQ(toolCommand({"install", "C:\\Jeux Été\\GAME.exe"}), "tamrix install \"C:\\Jeux Été\\GAME.exe\"");
#else
    EXPECT_EQ(toolCommand({"install", "/games/Jeux Été/GAME.exe"}), "tamrix install '/games/Jeux Été/GAME.exe'");
#endif
}

}  // namespace
