#!/bin/sh
# Tamrix.dll's attach and detach with libgcc_s_dw2-1.dll loaded by another
# module first, under Wine's relay trace (every call into Wine's DLLs, with
# the thread and the caller's return address). Neither the calls made from
# the module's own code nor any call made while the program's LoadLibraryA
# and FreeLibrary of the module run may load or free a library.
# Run as: attach_calls.sh wine PROGRAM
set -u
WINEDEBUG=-all,+relay "$@" > attach.out 2> relay.txt
status=$?
cat attach.out
if [ "$status" -ne 0 ]; then
    echo "FAILED: the program exited with $status"
    exit 1
fi
loaded=$(sed -n 's/^tamrix \([0-9a-f]\{8\}\) \([0-9a-f]\{8\}\) \([0-9a-f]\{4,\}\)\r*$/\1 \2 \3/p' attach.out)
if [ -z "$loaded" ]; then
    echo "FAILED: the program did not say where Tamrix.dll was loaded"
    exit 1
fi
set -- $loaded
# Only the program's thread: the trace holds Wine's own processes too. The
# return addresses are eight lower-case hex digits, as is the range:
# compared as strings, they compare as numbers.
awk -v lo="$1" -v hi="$2" -v thread="$3:" 'index($0, thread) == 1 && /:Call / {
    r = $0; sub(/.* ret=/, "", r); r = substr(r, 1, 8) ""
    if (r >= lo "" && r < hi "") print
}' relay.txt > from_module.txt
# From the program's call that loads the module, and the one that frees it,
# to their return: every library call made meanwhile on that thread.
awk -v base="$1" -v thread="$3:" 'index($0, thread) != 1 { next }
    !inside && (/:Call KERNEL32\.LoadLibraryA\(.*Tamrix\.dll/ || index($0, ":Call KERNEL32.FreeLibrary(" base ")")) {
        inside = 1; ++windows; next
    }
    inside && /:Ret  KERNEL32\.(LoadLibraryA|FreeLibrary)\(\)/ { inside = 0; next }
    inside && /:Call [A-Za-z0-9_]+\.(LoadLibrary|FreeLibrary)/ { print }
    END { print windows " windows" > "windows.txt" }' relay.txt > nested.txt
calls=$(wc -l < from_module.txt)
# Not vacuous: start-up's reads of the settings are among them, and both
# the load and the free were seen.
if ! grep -q 'GetPrivateProfileIntA' from_module.txt || [ "$(cat windows.txt)" != "2 windows" ]; then
    echo "FAILED: the trace shows no settings read from Tamrix.dll ($calls calls from it), or not its load and free ($(cat windows.txt))"
    exit 1
fi
if grep -i -E 'LoadLibrary|FreeLibrary|LdrLoadDll|LdrUnloadDll' from_module.txt; then
    echo "FAILED: Tamrix.dll loads or frees a library in its attach or detach (above)"
    exit 1
fi
if [ -s nested.txt ]; then
    cat nested.txt
    echo "FAILED: a library is loaded or freed while Tamrix.dll attaches or detaches (above)"
    exit 1
fi
rm -f relay.txt
echo "$calls calls from Tamrix.dll in attach and detach, none loads or frees a library, nor does any call made meanwhile"
