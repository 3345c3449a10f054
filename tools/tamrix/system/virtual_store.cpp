#include "system/virtual_store.h"

#include <filesystem>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "system/files.h"
#include "system/utf8_paths.h"
#include "system/windows_names.h"

namespace fs = std::filesystem;

namespace {

bool isProtectedFolder(const std::string& name) {
    for (const char* protectedName : {"Program Files", "Program Files (x86)", "Windows"})
        if (sameIgnoringCase(name, protectedName)) return true;
    return false;
}

// The parts of a path between its separators.
std::vector<std::string> partsOf(const std::string& path, const char* separators) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find_first_of(separators, start), path.size());
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

#if defined(_WIN32)
// The folder's path below its drive ("Program Files (x86)\Game" for
// C:\Program Files (x86)\Game), when a protected folder stands in the root.
std::string virtualisedPart(const std::string& folder) {
    const std::string path = fullPathOf(folder);
    if (path.size() < 3 || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return "";  // UNC, device
    const std::vector<std::string> parts = partsOf(path.substr(3), "\\/");
    if (parts.empty() || !isProtectedFolder(parts.front())) return "";
    std::string below;
    for (const std::string& part : parts) below += (below.empty() ? "" : "\\") + part;
    return below;
}
#else
bool isDriveFolder(const fs::path& folder) {
    const std::string name = folder.filename().string();
    if (name.size() == 7 && name.compare(0, 6, "drive_") == 0 && std::isalpha(static_cast<unsigned char>(name[6])))
        return true;
    struct stat self, parent;
    return stat(folder.c_str(), &self) == 0 && stat(folder.parent_path().c_str(), &parent) == 0 &&
           (self.st_dev != parent.st_dev || folder == folder.parent_path());
}

std::string virtualisedPart(const std::string& folder) {
    std::error_code error;
    const fs::path full = fs::absolute(folder, error).lexically_normal();
    if (error) return "";
    std::vector<std::string> parts = partsOf(full.string(), "/");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!isProtectedFolder(parts[i])) continue;
        fs::path drive = "/";
        for (std::size_t k = 0; k < i; ++k) drive /= parts[k];
        if (!isDriveFolder(drive)) continue;
        std::string below;
        for (std::size_t k = i; k < parts.size(); ++k) below += (below.empty() ? "" : "/") + parts[k];
        return below;
    }
    return "";
}
#endif

// The store's folder for the game's, as LOCALAPPDATA and the path below the
// drive give it; empty when there is none.
std::string storeFor(const std::string& gameFolder, std::vector<std::string>& below) {
    std::string local;
    if (!environmentText("LOCALAPPDATA", local) || local.empty()) return "";
    below = partsOf(virtualisedPart(gameFolder), "\\/");
    return below.empty() ? "" : inFolder(local, "VirtualStore");
}

}  // namespace

std::string virtualStoreFolder(const std::string& gameFolder) {
    std::vector<std::string> below;
    std::string store = storeFor(gameFolder, below);
    for (const std::string& part : below) store = inFolder(store, part.c_str());
    return store;
}

bool isVirtualised(const std::string& gameFolder) { return !virtualisedPart(gameFolder).empty(); }

GameFile findGameFile(const std::string& gameFolder, const char* name) {
    GameFile file;
    file.inGameFolder = foundInFolder(gameFolder, name);
    std::vector<std::string> below;
    std::string at = storeFor(gameFolder, below);
    if (at.empty()) return file;
    below.push_back(name);
    std::error_code error;
    for (const std::string& part : below)
        if (!fs::exists(pathOf(at = foundInFolder(at, part)), error)) return file;
    file.inStore = at;
    return file;
}
