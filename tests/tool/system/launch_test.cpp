/*
 * Pins how an argument list becomes one command line: words are joined by single spaces, and a
 * word is quoted when it is empty or holds a space, tab or quote.
 */
#include "system/launch.h"

#include <gtest/gtest.h>

// In the fifth row two backslashes before a quote become five.
TEST(WindowsCommandLine, QuotesWhatTheRuntimeWouldSplitOrStrip) {
    const struct {
        std::vector<std::string> arguments;
        const char* line;
    } cases[] = {
        {{"C:\\Game\\GAME.exe", "plain", "-x"}, "C:\\Game\\GAME.exe plain -x"},
        {{"C:\\My Games\\GAME.exe", "a b", ""}, "\"C:\\My Games\\GAME.exe\" \"a b\" \"\""},
        {{"g", "c\"d"}, "g \"c\\\"d\""},
        {{"g", "e\\", "e\\ f\\"}, "g e\\ \"e\\ f\\\\\""},  // a trailing backslash doubled only inside quotes
        {{"g", "f\\\\\"g"}, "g \"f\\\\\\\\\\\"g\""},      // backslashes before a quote doubled, plus one
        {{"g", "tab\there"}, "g \"tab\there\""},
    };
    for (const auto& c : cases) EXPECT_EQ(windowsCommandLine(c.arguments), c.line);
}
