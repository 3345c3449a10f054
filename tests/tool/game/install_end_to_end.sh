#!/bin/sh
# End-to-end tests of tamrix host, install, uninstall and run on the stand-in
# game under Wine, and of the refusals on fixtures made from it. Run as
#   install_end_to_end.sh STAND_IN_GAME TAMRIX_DLL OTHER_DLL KIND TOOL...
# in a run directory of its own, with the Wine environment set; KIND is
# "exe" for tamrix.exe (TOOL is e.g. "wine tamrix.exe") or "native";
# OTHER_DLL is a DLL that is not the module.
set -u
stand_in=$1
dll=$2
other=$3
kind=$4
shift 4
failures=0
. "$(dirname "$0")/../output_checks.sh"
rm -rf work
mkdir work
cd work || exit 1
mkdir dist
cp "$dll" dist/Tamrix.dll
cp "$other" dist/Other.dll
cp "$stand_in" original.exe

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }
absent() { [ ! -e "$1" ] || fail "$1 exists"; }

# A game folder: the executable, its own data\marker.txt and a dated copy
# that the module gives the host on its default campaign day (1 July 1918).
fresh() {
    rm -rf game
    mkdir -p game/data game/date/180601
    cp original.exe game/GAME.exe
    echo plain >game/data/marker.txt
    echo dated >game/date/180601/marker.txt
}

# play ARGS...: runs the game in its folder; its report in out.txt.
play() {
    (cd game && wine GAME.exe "$@") >out.raw 2>&1
    tr -d '\r' <out.raw >out.txt
}

without_module() {
    play
    has "^module: not loaded" "^motion site: not patched" "^CreateFileA slot: the kernel's" "^marker: plain"
}

with_module() {
    has "^module: loaded" "^motion site: patched" "^CreateFileA slot: another function" "^marker: dated"
}

for command in host install uninstall run; do
    run 0 "$@" $command --help
    has "Usage|usage|USAGE" "Exit status|exit status"
done

# A folder named for the executable is said to be one; a full path (a Unix
# one, starting with /, for tamrix.exe under Wine) names the file, no option.
fresh
for command in host install uninstall; do
    run 2 "$@" $command game
    has "game( for writing)?: it is a folder, not a file"
done
run 0 "$@" host "$PWD/game/GAME.exe"
has "^Fits: "

# The whole way in and out.
fresh
run 0 "$@" host game/GAME.exe
size=$(wc -c <original.exe | tr -d ' ')
digest=$(sha256sum original.exe | cut -d' ' -f1)
has "GAME.exe: $size bytes, SHA-256 $digest" "^Fits: " "Tamrix.dll is not in its imports"
without_module

run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
has "now loads Tamrix.dll" "copied .*Tamrix.dll" "copied the sample .*Tamrix.ini"
same game/GAME.exe.tamrix-backup original.exe
same game/Tamrix.dll dist/Tamrix.dll
grep -q '^DateDir=1' game/Tamrix.ini || fail "install copied no sample Tamrix.ini"
if [ "$kind" = exe ]; then
    # What tamrix.exe ships beside it, and copies, has Windows line endings.
    for last; do :; done
    for text in game/Tamrix.ini "$(dirname "$last")/INSTALL.txt"; do
        awk '!/\r$/ { bad = 1 } END { exit bad }' "$text" || fail "$text has lines without a carriage return"
    done
fi
play
with_module
run 0 "$@" host game/GAME.exe
has "^Fits: " "Tamrix.dll is in its imports \(by tamrix install\); the original's SHA-256 is $digest"

cp game/GAME.exe installed.exe
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
has "already installed"
same game/GAME.exe installed.exe
# The DLL it imports deleted, without which the game would not start: a
# second install puts it back, and leaves the executable as it is.
rm game/Tamrix.dll
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
has "already installed: .* copied the missing .*Tamrix.dll"
same game/GAME.exe installed.exe
same game/Tamrix.dll dist/Tamrix.dll

run 0 "$@" uninstall game/GAME.exe
has "the original again \(from .*GAME.exe.tamrix-backup\)" "removed .*Tamrix.dll"
same game/GAME.exe original.exe
absent game/Tamrix.dll
absent game/GAME.exe.tamrix-backup
[ -f game/Tamrix.ini ] && [ -f game/date/180601/marker.txt ] || fail "uninstall removed the player's data"
without_module
run 0 "$@" uninstall game/GAME.exe
has "not installed"
same game/GAME.exe original.exe

# The player's own settings and DLL stay; without the backup the section is
# taken out, to the same bytes.
fresh
echo '[System]' >game/Tamrix.ini
cp dist/Tamrix.dll game/Tamrix.dll
cp game/Tamrix.ini own.ini
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
has "kept your .*Tamrix.ini"
same game/Tamrix.ini own.ini
rm game/GAME.exe.tamrix-backup
run 0 "$@" uninstall game/GAME.exe
has "the original again \(taken out of it\)"
same game/GAME.exe original.exe
same game/Tamrix.dll dist/Tamrix.dll
same game/Tamrix.ini own.ini

# Only the module is installed.
fresh
for module in dist/Other.dll original.exe; do
    run 2 "$@" install game/GAME.exe --dll $module
    same game/GAME.exe original.exe
    absent game/GAME.exe.tamrix-backup
done
has "original.exe: not a 32-bit Windows DLL"
run 2 "$@" install game/GAME.exe --dll dist/Other.dll
has "Other.dll: it exports no getVersion \(it is not Tamrix.dll\)"

# A backup that is not this file is never overwritten.
fresh
echo "an older backup" >game/GAME.exe.tamrix-backup
cp game/GAME.exe.tamrix-backup older.txt
run 1 "$@" install game/GAME.exe --dll dist/Tamrix.dll
has "GAME.exe.tamrix-backup already exists and is not a copy"
same game/GAME.exe original.exe
same game/GAME.exe.tamrix-backup older.txt
absent game/Tamrix.dll

# Fixtures made from the stand-in, each refused by install with the file
# left as it was. patch FILE OFFSET BYTES: writes the bytes (printf's octal
# escapes) at the offset.
u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
u16() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }
patch() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null; }
nt=$(u32 original.exe 60)
optional=$((nt + 24))
sections=$(u16 original.exe $((nt + 6)))
slot=$((optional + $(u16 original.exe $((nt + 20))) + 40 * sections))

printf 'MZ but not a program\n' >not-pe.exe
cp original.exe pe32plus.exe && patch pe32plus.exe $optional '\013\002'
cp original.exe based.exe && patch based.exe $((optional + 28)) '\000\000\000\020'
cp original.exe functions.exe  # FindFirstFileA's import name made FindFirstFileW
patch functions.exe $(($(grep -obUa FindFirstFileA original.exe | head -n1 | cut -d: -f1) + 13)) W
cp original.exe full.exe && patch full.exe $((slot + 36)) '\314\314\314\314'
cp original.exe overlay.exe && printf 'overlay data' >>overlay.exe

for case in "not-pe 2 1 no MZ header|not a PE file" "pe32plus 1 1 64-bit" "based 1 1 image base is 0x10000000" \
            "functions 1 1 slot at 0x897524 holds KERNEL32.dll's FindFirstFileW" "full 0 1 no room for one more section header" \
            "overlay 0 1 12 bytes of data after its last section"; do
    set -- "$case" "$@"
    name=${1%% *}
    rest=${1#* }
    host_status=${rest%% *}
    rest=${rest#* }
    install_status=${rest%% *}
    reason=${rest#* }
    shift
    fresh
    cp $name.exe game/GAME.exe
    run "$host_status" "$@" host game/GAME.exe
    run "$install_status" "$@" install game/GAME.exe --dll dist/Tamrix.dll
    has "$reason"
    same game/GAME.exe $name.exe
    absent game/GAME.exe.tamrix-backup
    absent game/Tamrix.dll
done

if [ "$kind" = exe ]; then
    # The game running: its file cannot be written, and is not.
    fresh
    (cd game && wine GAME.exe --wait go) >/dev/null 2>&1 &
    tries=0
    while [ ! -e game/go.running ] && [ $tries -lt 600 ]; do sleep 0.1; tries=$((tries + 1)); done
    run 2 "$@" install game/GAME.exe --dll dist/Tamrix.dll
    has "in use \(is the game running\?\)"
    touch game/go
    wait
    same game/GAME.exe original.exe
    absent game/Tamrix.dll

    # run: the module in, the file unchanged, the arguments and the exit
    # status passed through.
    fresh
    run 42 "$@" run game/GAME.exe --dll dist/Tamrix.dll -- --exit 42 'a b' 'c"d' 'e\' '' 'f\\"g'
    with_module
    has '^argument 3: \[a b\]$' '^argument 4: \[c"d\]$' '^argument 5: \[e\\\]$' '^argument 6: \[\]$' \
        '^argument 7: \[f\\\\"g\]$'
    same game/GAME.exe original.exe
    absent game/Tamrix.dll
    cp dist/Tamrix.dll game/Tamrix.dll
    run 0 "$@" run game/GAME.exe
    with_module
    run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
    run 7 "$@" run game/GAME.exe --dll dist/Other.dll -- --exit 7
    with_module  # once, by the import install added
    has "is installed: it loads the Tamrix.dll beside it, not dist.Other.dll"
    run 0 "$@" uninstall game/GAME.exe
    run 2 "$@" run game/GAME.exe --dll dist/Other.dll
    has "the module would not load: .*it exports no getVersion"
    run 2 "$@" run game/GAME.exe --dll dist/Missing.dll
    has "the module would not load: Tamrix.dll not found"
    cp pe32plus.exe game/GAME.exe
    run 2 "$@" run game/GAME.exe --dll dist/Tamrix.dll
    has "the module would not load: .*not the host build: it is a 64-bit"
else
    # A running game does not stop a rename natively, so that refusal is
    # tamrix.exe's alone; and run starts Windows programs only.
    fresh
    run 2 "$@" run game/GAME.exe
    has "use tamrix.exe"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all install checks passed"
