// What a change of the date directories means for the index: the watcher of
// the platform (platform/folders.h) says which directory changed, which it
// no longer watches, or that their parent changed, and the index reads the
// directory again, forgets it, or forgets them all until each is read anew.
#include "core/state.h"
#include "dated/folder_index.h"
#include "dated/walk_stop.h"
#include "platform/folders.h"

namespace {

// The parent of every table entry ("date\\...").
constexpr char kDateDirParent[] = "date";

// The watcher starts on the table as it is: nothing remembered holds.
void started() { forgetWalkStop(); }
void changed(std::uint32_t position, const char* directory) { folderIndexRefresh(position, directory); }
void lost(std::uint32_t position) { folderIndexForget(position); }
void parentChanged() { folderIndexForgetAll(); }
void stopped() { folderIndexClear(); }

constexpr FolderWatchEvents kEvents{started, changed, lost, parentChanged, stopped};

}  // namespace

void startFolderWatch() { platformWatchFolders(kDateDirParent, dateDirs, dateDirCount, &kEvents); }
