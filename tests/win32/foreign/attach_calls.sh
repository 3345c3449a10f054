#!/bin/sh
# Tamrix.dll's attach and detach with libgcc_s_dw2-1.dll loaded by another
# module first, under Wine's relay trace (every call into Wine's DLLs, with
# the caller's return address): the calls made from the module's own code
# must hold no LoadLibrary or FreeLibrary. Run as: attach_calls.sh wine PROGRAM
set -u
WINEDEBUG=-all,+relay "$@" > attach.out 2> relay.txt
status=$?
cat attach.out
if [ "$status" -ne 0 ]; then
    echo "FAILED: the program exited with $status"
    exit 1
fi
range=$(sed -n 's/^tamrix \([0-9a-f]\{8\}\) \([0-9a-f]\{8\}\)\r*$/\1 \2/p' attach.out)
if [ -z "$range" ]; then
    echo "FAILED: the program did not say where Tamrix.dll was loaded"
    exit 1
fi
set -- $range
# The return addresses are eight lower-case hex digits, as is the range:
# compared as strings, they compare as numbers.
awk -v lo="$1" -v hi="$2" '/:Call / {
    r = $0; sub(/.* ret=/, "", r); r = substr(r, 1, 8) ""
    if (r >= lo "" && r < hi "") print
}' relay.txt > from_module.txt
calls=$(wc -l < from_module.txt)
# Not vacuous: start-up's reads of the settings are among them.
if ! grep -q 'GetPrivateProfileIntA' from_module.txt; then
    echo "FAILED: the trace shows no settings read from Tamrix.dll ($calls calls from it)"
    exit 1
fi
if grep -i -E 'LoadLibrary|FreeLibrary|LdrLoadDll|LdrUnloadDll' from_module.txt; then
    echo "FAILED: Tamrix.dll loads or frees a library in its attach or detach (above)"
    exit 1
fi
rm -f relay.txt
echo "$calls calls from Tamrix.dll in attach and detach, none loads or frees a library"
