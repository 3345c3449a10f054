// Commands the tool tells a player to type: each word quoted where the
// shell the tool runs under (cmd for tamrix.exe, a POSIX shell natively)
// would take it apart, so that the line works when pasted there.
#pragma once

#include <string>
#include <vector>

// A word as cmd passes it on to a program intact, and as sh does.
std::string cmdWord(const std::string& word);
std::string shWord(const std::string& word);

// A word as the player types it again, in the shell this build runs under.
std::string shellWord(const std::string& word);

// Words joined into a command line, each as shellWord gives it.
std::string shellCommand(const std::vector<std::string>& words);

// A command of this tool: "tamrix" and the words, as shellCommand gives them.
std::string toolCommand(const std::vector<std::string>& words);
