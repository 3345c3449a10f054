// The replacements of the host's FindFirstFileA and CreateFileA imports: the
// dated copy first, then the path the host asked for when there is no dated
// copy or the call on it fails, both through what the host's slot held
// before (dated/routed_calls.h). Each call builds its candidates in room of
// its own, since the host may open files from several threads at once.
#include "core/exports.h"
#include "dated/routed_calls.h"
#include "dated/routing_rule.h"
#include "host/patch_writer.h"
#include "platform/files.h"
#include "platform/hook_slot.h"

namespace {

// Written by start-up before the slots lead here, read-only afterwards.
HostAddr chainedFindFirstFile = 0;
HostAddr chainedCreateFile = 0;

constexpr WinDword kCreateNew = 1, kCreateAlways = 2, kOpenExisting = 3, kOpenAlways = 4, kTruncateExisting = 5;
constexpr WinDword kErrorAlreadyExists = 183;

struct CreateFileCall {
    WinDword desiredAccess, shareMode;
    void* securityAttributes;
    WinDword creationDisposition, flagsAndAttributes;
    WinHandle templateFile;
};

WinHandle createFileAt(const char* path, void* call) {
    const auto& c = *static_cast<const CreateFileCall*>(call);
    return platformCreateFile(chainedCreateFile, path, c.desiredAccess, c.shareMode, c.securityAttributes,
                              c.creationDisposition, c.flagsAndAttributes, c.templateFile);
}

WinHandle findFirstFileAt(const char* path, void* findData) {
    return platformFindFirstFile(chainedFindFirstFile, path, findData);
}

HostAddr chainedUnlessOwn(HostAddr held, HostAddr own) { return held == own ? 0 : held; }

// How a dated copy is opened for the host's disposition: in the form that
// fails where the copy is missing, so that no open ever makes a file in a
// date directory, whatever happens to the copy meanwhile. 0: no dated try,
// for CREATE_NEW (which fails on every copy that is there) and for values
// that are no disposition.
WinDword existingFileForm(WinDword disposition) {
    switch (disposition) {
        case kOpenExisting:
        case kOpenAlways: return kOpenExisting;
        case kTruncateExisting:
        case kCreateAlways: return kTruncateExisting;
        case kCreateNew:
        default: return 0;
    }
}

}  // namespace

void chainRoutedCalls(HostAddr findFirstFileHeld, HostAddr createFileHeld) {
    chainedFindFirstFile = chainedUnlessOwn(findFirstFileHeld, moduleAddress(&RoutedFindFirstFileA));
    chainedCreateFile = chainedUnlessOwn(createFileHeld, moduleAddress(&RoutedCreateFileA));
}

WinHandle TAMRIX_STDCALL RoutedCreateFileA(const char* fileName, WinDword desiredAccess, WinDword shareMode,
                                           void* securityAttributes, WinDword creationDisposition,
                                           WinDword flagsAndAttributes, WinHandle templateFile) {
    noteHookEntered(Hook::RoutedOpen);
    const WinDword datedForm = existingFileForm(creationDisposition);
    WinHandle result = invalidHandle();
    if (fileName != nullptr && datedForm != 0) {
        CreateFileCall dated{desiredAccess, shareMode, securityAttributes, datedForm, flagsAndAttributes, templateFile};
        result = openRoutedCopy(fileName, CandidateOpen{createFileAt, &dated});
        // The host's own call reports that the file was there already.
        if (result != invalidHandle() && datedForm != creationDisposition) platformSetLastError(kErrorAlreadyExists);
    }
    if (result == invalidHandle()) {
        CreateFileCall call{desiredAccess, shareMode, securityAttributes, creationDisposition, flagsAndAttributes,
                            templateFile};
        result = createFileAt(fileName, &call);
    }
    return result;
}

WinHandle TAMRIX_STDCALL RoutedFindFirstFileA(const char* fileName, void* findData) {
    noteHookEntered(Hook::RoutedSearch);
    WinHandle result = invalidHandle();
    if (fileName != nullptr) result = openRoutedCopy(fileName, CandidateOpen{findFirstFileAt, findData});
    if (result == invalidHandle()) result = findFirstFileAt(fileName, findData);
    return result;
}
