#include "system/utf8_paths.h"

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#endif

std::size_t characterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

#if defined(_WIN32)

std::wstring wideOf(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string utf8Of(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string utf8Of(const wchar_t* wide) { return wide == nullptr ? std::string() : utf8Of(std::wstring(wide)); }

std::string throughAnsiCodePage(const std::string& utf8) {
    const std::wstring wide = wideOf(utf8);
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), length, nullptr, nullptr);
    const int back = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
    std::wstring again(static_cast<std::size_t>(back), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, again.data(), back);
    return utf8Of(again);
}

std::filesystem::path pathOf(const std::string& utf8) { return std::filesystem::path(wideOf(utf8)); }
bool environmentText(const char* name, std::string& value) {
    const wchar_t* wide = _wgetenv(wideOf(name).c_str());
    if (wide == nullptr) return false;
    value = utf8Of(wide);
    return true;
}
std::string textOf(const std::filesystem::path& path) { return utf8Of(path.native()); }

#else

std::filesystem::path pathOf(const std::string& utf8) { return std::filesystem::path(utf8); }
bool environmentText(const char* name, std::string& value) {
    const char* text = std::getenv(name);
    if (text == nullptr) return false;
    value = text;
    return true;
}
std::string textOf(const std::filesystem::path& path) { return path.native(); }

#endif
