// Commands the tool tells a player to type: each word quoted where the
// shell the tool runs under (cmd for tamrix.exe, a POSIX shell natively)
// would take it apart.
#pragma once

#include <string>
#include <vector>

// A word as the player types it again.
std::string shellWord(const std::string& word);

// Words joined into a command line, each as shellWord gives it.
std::string shellCommand(const std::vector<std::string>& words);
