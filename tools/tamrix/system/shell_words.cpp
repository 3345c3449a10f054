#include "system/shell_words.h"

std::string shellWord(const std::string& word) {
#if defined(_WIN32)
    // cmd: a path holds no '"', so quotes around it are enough.
    if (!word.empty() && word.find_first_of(" \t&|<>^()%!,;=") == std::string::npos) return word;
    return "\"" + word + "\"";
#else
    if (!word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/-+=:,") ==
                             std::string::npos)
        return word;
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
#endif
}

std::string shellCommand(const std::vector<std::string>& words) {
    std::string command;
    for (const std::string& word : words) command.append(command.empty() ? "" : " ").append(shellWord(word));
    return command;
}
