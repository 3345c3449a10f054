// Paths and text inside the tool are UTF-8 std::strings. On Windows they
// become UTF-16 only where they meet the system: the wide calls, and
// std::filesystem, whose own conversion of a narrow string is not UTF-8
// under MinGW. Natively a name is its bytes, and these change nothing.
#pragma once

#include <filesystem>
#include <string>

// A path of the tool's text for std::filesystem, and its text back.
std::filesystem::path pathOf(const std::string& utf8);
std::string textOf(const std::filesystem::path& path);

// The environment variable NAME as UTF-8 (on Windows through the wide
// environment, whatever the ANSI code page); false when it is not set.
bool environmentText(const char* name, std::string& value);

// The characters of UTF-8 text, as a column of a table counts them.
std::size_t characterCount(const std::string& utf8);

#if defined(_WIN32)
// UTF-8 and UTF-16; a byte or unit that is not valid becomes U+FFFD.
std::wstring wideOf(const std::string& utf8);
std::string utf8Of(const std::wstring& wide);
std::string utf8Of(const wchar_t* wide);

// The text as it reaches a call of the ANSI code page (CreateFileA,
// _access, the game's own calls), read back as UTF-8: a character the code
// page lacks comes back as the system gives it, '?' or a look-alike.
std::string throughAnsiCodePage(const std::string& utf8);
#endif
