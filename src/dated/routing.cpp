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

namespace {

// Written by start-up before the slots lead here, read-only afterwards.
HostAddr chainedFindFirstFile = 0;
HostAddr chainedCreateFile = 0;

constexpr WinDword kOpenExisting = 3, kTruncateExisting = 5;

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

}  // namespace

void chainRoutedCalls(HostAddr findFirstFileHeld, HostAddr createFileHeld) {
    chainedFindFirstFile = chainedUnlessOwn(findFirstFileHeld, moduleAddress(&RoutedFindFirstFileA));
    chainedCreateFile = chainedUnlessOwn(createFileHeld, moduleAddress(&RoutedCreateFileA));
}

WinHandle TAMRIX_STDCALL RoutedCreateFileA(const char* fileName, WinDword desiredAccess, WinDword shareMode,
                                           void* securityAttributes, WinDword creationDisposition,
                                           WinDword flagsAndAttributes, WinHandle templateFile) {
    CreateFileCall call{desiredAccess, shareMode, securityAttributes, creationDisposition, flagsAndAttributes,
                        templateFile};
    // Only an open that never creates may try a listed copy before its test:
    // one that creates would make a file in a date directory where the
    // index is behind a deletion.
    const bool failsWhenMissing = creationDisposition == kOpenExisting || creationDisposition == kTruncateExisting;
    WinHandle result = invalidHandle();
    if (fileName != nullptr) result = openRoutedCopy(fileName, CandidateOpen{createFileAt, &call, failsWhenMissing});
    if (result == invalidHandle()) result = createFileAt(fileName, &call);
    return result;
}

WinHandle TAMRIX_STDCALL RoutedFindFirstFileA(const char* fileName, void* findData) {
    WinHandle result = invalidHandle();
    if (fileName != nullptr) result = openRoutedCopy(fileName, CandidateOpen{findFirstFileAt, findData, true});
    if (result == invalidHandle()) result = findFirstFileAt(fileName, findData);
    return result;
}
