#include "system/output_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "system/utf8_paths.h"

std::string outputProblem(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (path.empty()) return "";
    if (fs::is_directory(pathOf(path), error)) return "it is a folder";
    const fs::path folder = pathOf(path).parent_path();
    if (folder.empty() || fs::is_directory(folder, error)) return "";
    return fs::exists(folder, error) ? textOf(folder) + " is a file, not a folder"
                                     : "there is no folder " + textOf(folder);
}

std::string writeText(const std::string& path, const std::string& text) {
    errno = 0;
    std::ofstream out(pathOf(path), std::ios::binary);
    out << text;
    if (out.flush()) return "";
    return errno != 0 ? std::generic_category().message(errno) : "the write failed";
}
