// Tamrix.log taken apart for the tests: its CR LF lines, a line without its
// CR LF marked as such.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> logLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        lines.push_back(end == std::string::npos ? text.substr(from) + "<no CR LF>" : text.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 2;
    }
    return lines;
}

// The lines that start with word, in their order.
inline std::vector<std::string> linesStarting(const std::vector<std::string>& lines, const std::string& word) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind(word, 0) == 0) out.push_back(line);
    return out;
}
