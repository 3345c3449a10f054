#include "system/shell_words.h"

std::string cmdWord(const std::string& word) {
    // A path holds no '"', so quotes around it are enough for what cmd
    // itself acts on (& | < > ^ ( ), and ! where delayed expansion is on).
    if (!word.empty() && word.find_first_of(" \t&|<>^()%!,;=") == std::string::npos) return word;
    // But cmd replaces %NAME% by a variable's value before it looks at
    // quotes: each '%' stands outside the quotes, between two quoted pieces
    // ("a"%"b"), so that what follows it begins with a quote, which no
    // variable's name does. The program then takes the line apart by the C
    // runtime's rules, under which backslashes right before a quote escape
    // it: those are doubled ("C:\Games\\" is C:\Games\).
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    const auto closeQuote = [&] { quoted.append(backslashes, '\\').push_back('"'); };
    for (const char c : word) {
        if (c == '%') {
            closeQuote();
            quoted += "%\"";
        } else {
            quoted += c;
        }
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    closeQuote();
    return quoted;
}

std::string shWord(const std::string& word) {
    if (!word.empty() && word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/-+=:,") ==
                             std::string::npos)
        return word;
    // Between single quotes nothing is special but the quote itself, which
    // is closed, escaped and opened again.
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string shellWord(const std::string& word) {
#if defined(_WIN32)
    return cmdWord(word);
#else
    return shWord(word);
#endif
}

std::string shellCommand(const std::vector<std::string>& words) {
    std::string command;
    for (const std::string& word : words) command.append(command.empty() ? "" : " ").append(shellWord(word));
    return command;
}

std::string toolCommand(const std::vector<std::string>& words) {
    std::vector<std::string> line{"tamrix"};
    line.insert(line.end(), words.begin(), words.end());
    return shellCommand(line);
}
