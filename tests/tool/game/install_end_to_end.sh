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
. "$(dirname "$0")/dll_copies.sh"
. "$(dirname "$0")/game_folder.sh"
earlier=$(cd "$(dirname "$0")/../fixtures" && pwd)/installed_by_1.163.0.0.exe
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

# The files of the game's folder and their SHA-256, in state.txt.
snapshot() { (cd game && find . -type f | LC_ALL=C sort | xargs sha256sum) >"$1"; }

for command in host install uninstall run; do
    run 0 "$@" $command --help
    has "^Usage: tamrix $command \[OPTIONS\] (game|GAME.exe \[ARGS\.\.\.\])$" "Exit status|exit status"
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
# A folder where Tamrix.dll goes: the executable goes back, no backup and
# nothing beside it is left, and install never says it loads the module.
mkdir game/Tamrix.dll
run 2 "$@" install game/GAME.exe --dll dist/Tamrix.dll
has "nothing was changed"
lacks "now loads"
same game/GAME.exe original.exe
[ -z "$(ls game | grep -v -x -e GAME.exe -e Tamrix.dll -e data -e date)" ] || fail "install left $(ls game) behind"
rmdir game/Tamrix.dll

# The whole way in and out.
fresh
run 0 "$@" host game/GAME.exe
size=$(wc -c <original.exe | tr -d ' ')
digest=$(sha256sum original.exe | cut -d' ' -f1)
has "GAME.exe: $size bytes, SHA-256 $digest" "^Fits: " "Tamrix.dll is not in its imports"
without_module

run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
has "now loads Tamrix.dll" "copied game/Tamrix.dll" "copied the sample game/Tamrix.ini"
lacks '[\]'  # each path with the separator it was given with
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
# The report the module wrote as the game started, read back by status.
grep -q '^host: fits' game/Tamrix.log || fail "the installed game's Tamrix.log does not say it fits"
run 0 "$@" status game
has "the game last started with the module on .*GAME.exe" "patched [0-9]+ groups" "^All is well"
# The DLL named in other letters, which the game loads all the same, is
# found by host and status as install finds it.
mv game/Tamrix.dll game/tamrix.dll
run 0 "$@" host game/GAME.exe
has "[Tt]amrix.dll beside it: version "
run 0 "$@" status game
has "^All is well"
mv game/tamrix.dll game/Tamrix.dll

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
has "the original again" "removed .*Tamrix.dll" "removed .*GAME.exe.tamrix-backup" \
    "kept game.Tamrix.ini and the date folders in game.date"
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
has "the original again" "kept game.Tamrix.dll: install did not copy it"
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

# put32 FILE OFFSET VALUE: a 32-bit little-endian value written there.
put32() {
    patch "$1" "$2" "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($3 & 255)) $(($3 >> 8 & 255)) $(($3 >> 16 & 255)) \
        $(($3 >> 24 & 255)))"
}
# file_offset FILE RVA: where the RVA's byte lies in the file's sections.
file_offset() {
    i=0
    while [ $i -lt "$sections" ]; do
        header=$((slot - 40 * (sections - i)))
        va=$(u32 "$1" $((header + 12)))
        if [ "$2" -ge "$va" ] && [ "$2" -lt $((va + $(u32 "$1" $((header + 16))))) ]; then
            echo $(($(u32 "$1" $((header + 20))) + $2 - va))
            return
        fi
        i=$((i + 1))
    done
}
# The descriptor that ends the import list with a time stamp: the loader
# stops at it all the same (its name and address table are 0).
descriptor=$(u32 original.exe $((optional + 104)))
while [ "$(u32 original.exe "$(file_offset original.exe $((descriptor + 12)))")" -ne 0 ] &&
      [ "$(u32 original.exe "$(file_offset original.exe $((descriptor + 16)))")" -ne 0 ]; do
    descriptor=$((descriptor + 20))
done
cp original.exe stamped.exe && put32 stamped.exe $(($(file_offset original.exe "$descriptor") + 4)) 305419896
# An image size that runs past the last section.
cp original.exe roomy.exe && put32 roomy.exe $((optional + 56)) $(($(u32 original.exe $((optional + 56))) + 12288))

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

# The loader's rules: the import list ends at the first descriptor without a
# name or address table; the new section follows the last one at the section
# alignment, whatever the image size said, and the image size is made right.
for fixture in stamped roomy; do
    fresh
    cp $fixture.exe game/GAME.exe
    run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
    play
    with_module
    lastsection=$((slot - 40))
    follows=$((($(u32 original.exe $((lastsection + 12))) + $(u32 original.exe $((lastsection + 8))) + 4095) / 4096 * 4096))
    [ "$(u32 game/GAME.exe $((slot + 12)))" -eq $follows ] || fail "$fixture: the new section is not at $follows"
    [ "$(u32 game/GAME.exe $((optional + 56)))" -eq $(((follows + $(u32 game/GAME.exe $((slot + 8))) + 4095) / 4096 * 4096)) ] ||
        fail "$fixture: the image size is not the new section's end"
    run 0 "$@" uninstall game/GAME.exe
    same game/GAME.exe $fixture.exe
done

# Other builds of the module: a later version (its version resource's minor
# number one more) and the same version in other bytes (its DOS stub's text).
fixed=$(version_signature dist/Tamrix.dll)
minor=$(u16 dist/Tamrix.dll $((fixed + 8)))
major=$(u16 dist/Tamrix.dll $((fixed + 10)))
release=$(u16 dist/Tamrix.dll $((fixed + 14)))
mkdir -p dist/later dist/rebuilt
cp dist/Tamrix.dll dist/later/Tamrix.dll
patch dist/later/Tamrix.dll $((fixed + 8)) "$(printf '\\%03o' $((minor + 1)))"
stub=$(LC_ALL=C grep -obUa "This program" dist/Tamrix.dll | head -n1 | cut -d: -f1)
cp dist/Tamrix.dll dist/rebuilt/Tamrix.dll && patch dist/rebuilt/Tamrix.dll "$stub" t

# Upgrading: install with another Tamrix.dll replaces the one beside an
# installed game, says from which version to which, and leaves the
# executable as it is; uninstall still removes it, as install put the first
# one there, and keeps one the player had put there before.
fresh
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
cp game/GAME.exe installed.exe
run 0 "$@" install game/GAME.exe --dll dist/later/Tamrix.dll
has "already installed: .*updated game.Tamrix.dll from version $major.$minor.$release.0 to version $major.$((minor + 1)).$release.0 \(from dist.later.Tamrix.dll\)"
same game/GAME.exe installed.exe
same game/Tamrix.dll dist/later/Tamrix.dll
play
with_module
# A downgrade named with --dll says so, and where the newer one is kept.
run 0 "$@" install game/GAME.exe --dll dist/rebuilt/Tamrix.dll
has "^tamrix install: already installed: game.GAME.exe loads Tamrix.dll; replaced game.Tamrix.dll, version $major.$((minor + 1)).$release.0, by an older one, version $major.$minor.$release.0 \(dist.rebuilt.Tamrix.dll, named with --dll\); the newer one is kept as game.Tamrix.dll.$major.$((minor + 1)).$release.0.tamrix-backup$"
lacks "updated"
same game/Tamrix.dll.$major.$((minor + 1)).$release.0.tamrix-backup dist/later/Tamrix.dll
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
has "updated game.Tamrix.dll from version $major.$minor.$release.0 \(SHA-256 [0-9a-f]{16}\.\.\.\) to version $major.$minor.$release.0 \(SHA-256 [0-9a-f]{16}\.\.\.\)"
same game/Tamrix.dll dist/Tamrix.dll
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
has "already installed: .*nothing changed"
run 0 "$@" uninstall game/GAME.exe
same game/GAME.exe original.exe
absent game/Tamrix.dll
fresh
cp dist/Tamrix.dll game/Tamrix.dll
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
run 0 "$@" install game/GAME.exe --dll dist/later/Tamrix.dll
has "updated game.Tamrix.dll from version $major.$minor.$release.0 to version $major.$((minor + 1)).$release.0"
run 0 "$@" uninstall game/GAME.exe
same game/GAME.exe original.exe
same game/Tamrix.dll dist/later/Tamrix.dll
# The update writes the record anew: the newer DLL install put there goes
# with uninstall, as the first would have.
fresh
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
run 0 "$@" install game/GAME.exe --dll dist/later/Tamrix.dll
grep -q "^$(sha256sum dist/later/Tamrix.dll | cut -d' ' -f1)  Tamrix.dll" game/Tamrix.dll.tamrix-sha256 ||
    fail "the update did not record the Tamrix.dll it put there"
run 0 "$@" uninstall game/GAME.exe
has "removed game.Tamrix.dll, which install copied"
lacks "kept game.Tamrix.dll[:,]"
absent game/Tamrix.dll

# Two games in one folder share the Tamrix.dll the first install copied:
# uninstall keeps it while another executable imports it, whoever put the
# import there (install, an earlier release's install, or a hand that made
# msvcrt.dll's import Tamrix.dll's), says which, and removes it with the
# last; an update through the second keeps the record of it.
cp original.exe by-hand.exe
patch_name=$(LC_ALL=C grep -obUa msvcrt.dll original.exe | head -n1 | cut -d: -f1)
printf Tamrix.dll | dd of=by-hand.exe bs=1 seek="$patch_name" conv=notrunc 2>/dev/null
for third in none earlier by-hand; do
    fresh
    cp original.exe game/GAME2.exe
    [ $third = earlier ] && cp "$earlier" game/Old.exe
    [ $third = by-hand ] && cp by-hand.exe game/Third.exe
    run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
    run 0 "$@" install game/GAME2.exe --dll dist/later/Tamrix.dll
    has "updated game.Tamrix.dll from version $major.$minor.$release.0 to version $major.$((minor + 1)).$release.0" \
        "^tamrix install: kept game.Tamrix.ini, the sample Tamrix.ini as install copies it \(every setting at its default\)$"
    lacks "kept your"
    run 0 "$@" uninstall game/GAME.exe
    needing="GAME2.exe in this folder imports"
    [ $third = earlier ] && needing="GAME2.exe and Old.exe in this folder import"
    [ $third = by-hand ] && needing="GAME2.exe and Third.exe in this folder import"
    has "the original again" \
        "^tamrix uninstall: kept game.Tamrix.dll, which install copied: $needing it too and would not start without it; tamrix uninstall removes it once no other executable here imports it$"
    lacks "removed game.Tamrix.dll"
    same game/GAME.exe original.exe
    same game/Tamrix.dll dist/later/Tamrix.dll
    # Uninstalled again, it is not installed: the record of the DLL stays
    # with GAME2.exe, which imports it.
    run 0 "$@" uninstall game/GAME.exe
    has "^tamrix uninstall: not installed: game.GAME.exe does not load Tamrix.dll; nothing changed$"
    [ -f game/Tamrix.dll.tamrix-sha256 ] || fail "uninstall of a game not installed removed the record of the DLL GAME2.exe imports"
    same game/Tamrix.dll dist/later/Tamrix.dll
    game_exe=GAME2.exe play
    with_module
    run 0 "$@" uninstall game/GAME2.exe
    if [ $third = none ]; then
        has "removed game.Tamrix.dll, which install copied" \
            "^tamrix uninstall: kept game.Tamrix.dll.$major.$minor.$release.0.tamrix-backup: the Tamrix.dll that updates replaced; delete it yourself if you no longer want it$"
        absent game/Tamrix.dll
        absent game/Tamrix.dll.tamrix-sha256
    else
        has "kept game.Tamrix.dll, which install copied: (Old|Third).exe in this folder imports it too"
        same game/Tamrix.dll dist/later/Tamrix.dll
    fi
    same game/GAME2.exe original.exe
done

# The DLL replaced by an update is kept beside it under its version, and
# said; uninstall removes the DLL only while it is the one install copied
# (by the SHA-256 install recorded), and says why it keeps another.
fresh
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
run 0 "$@" install game/GAME.exe --dll dist/later/Tamrix.dll
has "updated game.Tamrix.dll from version $major.$minor.$release.0 to version $major.$((minor + 1)).$release.0 .*; the one it replaced is kept as game.Tamrix.dll.$major.$minor.$release.0.tamrix-backup$"
same game/Tamrix.dll.$major.$minor.$release.0.tamrix-backup dist/Tamrix.dll
run 0 "$@" install game/GAME.exe --dll dist/rebuilt/Tamrix.dll
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
has "kept as game.Tamrix.dll.$major.$minor.$release.0-[0-9a-f]{8}.tamrix-backup$"
same game/Tamrix.dll.$major.$minor.$release.0.tamrix-backup dist/Tamrix.dll
cp dist/later/Tamrix.dll game/Tamrix.dll  # the player's own, put there by hand
run 0 "$@" uninstall game/GAME.exe
has "the original again" "kept game.Tamrix.dll: it is not the Tamrix.dll install copied" \
    "^tamrix uninstall: kept game.Tamrix.dll.$major.$minor.$release.0-[0-9a-f]{8}.tamrix-backup, game.Tamrix.dll.$major.$minor.$release.0.tamrix-backup and game.Tamrix.dll.$major.$((minor + 1)).$release.0.tamrix-backup: the Tamrix.dlls that updates replaced; delete them yourself if you no longer want them$"
lacks "removed game.Tamrix.dll"
same game/Tamrix.dll dist/later/Tamrix.dll
absent game/Tamrix.dll.tamrix-sha256

# The executable that install made but no longer installed (its own updater
# replaced it), with a backup that differs from it: the backup is the only
# copy of the old original, and stays.
fresh
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
stub=$(LC_ALL=C grep -obUa "This program" original.exe | head -n1 | cut -d: -f1)
cp original.exe updated.exe && patch updated.exe "$stub" u
cp updated.exe game/GAME.exe
run 0 "$@" uninstall game/GAME.exe
has "not installed: .*nothing changed"
same game/GAME.exe.tamrix-backup original.exe
same game/GAME.exe updated.exe

# The executable's write fails after the DLL it imports was removed (a
# folder in the way of its new file): the DLL goes back, so that the game
# still starts as it was.
fresh
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
cp game/GAME.exe installed.exe
mkdir game/GAME.exe.tamrix-new
run 2 "$@" uninstall game/GAME.exe
has "GAME.exe is unchanged$"
same game/GAME.exe installed.exe
same game/Tamrix.dll dist/Tamrix.dll
same game/GAME.exe.tamrix-backup original.exe
rmdir game/GAME.exe.tamrix-new
play
with_module

# What the build of 1.163.0.0 installed (into the small executable of
# pe_fixture.h, copying Tamrix.dll) this build uninstalls, and installs
# again to the same bytes: the section's layout is the same in every
# release. That build recorded no SHA-256 of the DLL it copied, so a
# Tamrix.dll beside it is kept and said.
for dll_there in no yes; do
    rm -rf game && mkdir game
    cp "$earlier" game/GAME.exe
    [ $dll_there = yes ] && cp dist/Tamrix.dll game/Tamrix.dll
    run 0 "$@" uninstall game/GAME.exe
    has "game.GAME.exe is the original again"
    [ $dll_there = yes ] && has "kept game.Tamrix.dll: install copied a Tamrix.dll, but no record of its SHA-256 reads"
    rm -f game/Tamrix.dll
    run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
    same game/GAME.exe "$earlier"
done

# same_but_checksum A B: A is B but for the PE checksum field.
same_but_checksum() {
    [ "$(wc -c <"$1")" -eq "$(wc -c <"$2")" ] &&
        ! cmp -l "$1" "$2" | awk -v at=$((optional + 64)) '$1 <= at || $1 > at + 4 { bad = 1 } END { exit !bad }' ||
        fail "$1 differs from $2 outside the checksum"
}

# A change made to the executable since install (here a campaign maker's
# edit of its DOS stub) is kept by uninstall, which takes the module's
# section out of the changed file and never puts the backup over it; a
# change to what install wrote is refused with the file left as it is.
fresh
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
stub=$(LC_ALL=C grep -obUa "This program" original.exe | head -n1 | cut -d: -f1)
patch game/GAME.exe "$stub" t
cp original.exe edited.exe && patch edited.exe "$stub" t
run 0 "$@" uninstall game/GAME.exe
has "no longer loads Tamrix.dll; the changes made to it since install are kept" \
    "kept game.GAME.exe.tamrix-backup: the executable as it was before install" "removed game.Tamrix.dll"
same_but_checksum game/GAME.exe edited.exe
same game/GAME.exe.tamrix-backup original.exe
without_module
# Without the backup, the same.
fresh
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
patch game/GAME.exe "$stub" t
rm game/GAME.exe.tamrix-backup
run 0 "$@" uninstall game/GAME.exe
has "the changes made to it since install are kept"
same_but_checksum game/GAME.exe edited.exe
fresh
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
name=$(LC_ALL=C grep -obUa getVersion game/GAME.exe | tail -n1 | cut -d: -f1)
patch game/GAME.exe "$name" G
cp game/GAME.exe changed.exe
run 1 "$@" uninstall game/GAME.exe
has "refused: it was changed after tamrix install where install wrote"
same game/GAME.exe changed.exe
same game/GAME.exe.tamrix-backup original.exe
same game/Tamrix.dll dist/Tamrix.dll

# A backup that is no longer the original (replaced or damaged) is never put
# over the game, nor removed as if it were the original.
fresh
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
cp original.exe damaged.exe && patch damaged.exe "$stub" X
cp damaged.exe game/GAME.exe.tamrix-backup
run 0 "$@" uninstall game/GAME.exe
has "the original again" "kept game.GAME.exe.tamrix-backup: it is not the original install kept"
same game/GAME.exe original.exe
same game/GAME.exe.tamrix-backup damaged.exe

# Whatever step install or uninstall is stopped after (as if killed), the
# same command run again reaches the state one uninterrupted run reaches.
fresh
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
snapshot installed.txt
run 0 "$@" uninstall game/GAME.exe
snapshot uninstalled.txt
for step in 1 2 3 4; do
    fresh
    run 99 env TAMRIX_TEST_STOP_AFTER_STEP=$step "$@" install game/GAME.exe --dll dist/Tamrix.dll
    run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
    snapshot state.txt
    cmp -s state.txt installed.txt || fail "install stopped after step $step and run again differs from one run"
    run 0 "$@" uninstall game/GAME.exe
    snapshot state.txt
    cmp -s state.txt uninstalled.txt || fail "uninstall after install stopped after step $step differs from one run"
done
for step in 1 2 3; do
    fresh
    run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
    run 99 env TAMRIX_TEST_STOP_AFTER_STEP=$step "$@" uninstall game/GAME.exe
    run 0 "$@" uninstall game/GAME.exe
    snapshot state.txt
    cmp -s state.txt uninstalled.txt || fail "uninstall stopped after step $step and run again differs from one run"
done

# What is no game's executable is refused with what it is, the file as it was.
for tool_path; do :; done
fresh
cp original.exe game/GAME.exe.tamrix-backup
run 1 "$@" install game/GAME.exe.tamrix-backup --dll dist/Tamrix.dll
has "GAME.exe.tamrix-backup is the backup tamrix install keeps"
absent game/GAME.exe.tamrix-backup.tamrix-backup
absent game/Tamrix.dll
cp "$tool_path" game/copy-of-tamrix
run 1 "$@" install game/copy-of-tamrix --dll dist/Tamrix.dll
has "copy-of-tamrix is this tool \(tamrix\), not the game's executable"
same game/copy-of-tamrix "$tool_path"
run 1 "$@" uninstall dist/Tamrix.dll
has "dist.Tamrix.dll is Tamrix.dll, the module, not the game's executable"
run 1 "$@" uninstall dist/Other.dll
has "dist.Other.dll is a DLL, not the game's executable"
# uninstall's help promises the original only where it gives it back.
run 0 "$@" uninstall --help
has "^Takes the module out of GAME.exe: the original again, or with later changes kept\.$"
lacks "^Gives GAME.exe back byte for byte"
# A read-only executable: refused with the reason, its attributes kept.
fresh
chmod a-w game/GAME.exe
run 1 "$@" install game/GAME.exe --dll dist/Tamrix.dll
has "game.GAME.exe is read-only"
# What to do, in the words of the system the tool runs on.
if [ "$kind" = exe ]; then has "clear its read-only attribute \(in its Properties\)"; else
    has "is read-only: no one may write it; give yourself write permission \(chmod u\+w\)"; lacks "Properties"; fi
absent game/GAME.exe.tamrix-backup
absent game/Tamrix.dll
chmod u+w game/GAME.exe
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
cp game/GAME.exe installed.exe
chmod a-w game/GAME.exe
run 1 "$@" uninstall game/GAME.exe
has "game.GAME.exe is read-only"
same game/GAME.exe installed.exe
[ "$(stat -c %a game/GAME.exe)" = 555 ] || [ "$(stat -c %a game/GAME.exe)" = 444 ] || fail "GAME.exe is no longer read-only"
chmod u+w game/GAME.exe
# A backup whose name differs in case, as Windows finds it, is the game's.
run 0 "$@" uninstall game/GAME.exe
fresh
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
mv game/GAME.exe.tamrix-backup game/game.exe.tamrix-backup
run 0 "$@" uninstall game/GAME.exe
has "removed game.(game|GAME).exe.tamrix-backup"
absent game/game.exe.tamrix-backup
same game/GAME.exe original.exe
# Uninstall says it kept the player's data only where there is some.
fresh
rm -r game/date
run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
rm game/Tamrix.ini
run 0 "$@" uninstall game/GAME.exe
lacks "tamrix uninstall: kept"

if [ "$kind" = exe ]; then
    # A backup that cannot be removed after the restore (read-only, which
    # Windows does not delete) is said, not dropped.
    fresh
    run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
    chmod a-w game/GAME.exe.tamrix-backup
    run 0 "$@" uninstall game/GAME.exe
    has "the original again" "cannot remove game.GAME.exe.tamrix-backup: .*delete it yourself"
    same game/GAME.exe original.exe
    same game/GAME.exe.tamrix-backup original.exe
    chmod u+w game/GAME.exe.tamrix-backup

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
    # The running tool's own file is held as the running game's is: it is
    # said to be the tool.
    run 1 "$@" install "$tool_path" --dll dist/Tamrix.dll
    has "is this tool \(tamrix\), not the game's executable"

    # run: the module in, the file unchanged, the arguments and the exit
    # status passed through.
    fresh
    run 42 env WINEDEBUG=warn+module "$@" run --dll dist/Tamrix.dll game/GAME.exe -- --exit 42 'a b' 'c"d' 'e\' \
        '' 'f\\"g'
    with_module
    has '^argument 3: \[a b\]$' '^argument 4: \[c"d\]$' '^argument 5: \[e\\\]$' '^argument 6: \[\]$' \
        '^argument 7: \[f\\\\"g\]$'
    same game/GAME.exe original.exe
    absent game/Tamrix.dll
    cp dist/Tamrix.dll game/Tamrix.dll
    run 0 env WINEDEBUG=warn+module "$@" run game/GAME.exe -window -- x
    with_module
    has '^argument 1: \[-window\]$' '^argument 2: \[--\]$' '^argument 3: \[x\]$'
    # The loader ends the import list at the first descriptor without a name
    # or address table, whatever else it holds.
    cp stamped.exe game/GAME.exe
    run 0 env WINEDEBUG=warn+module "$@" run game/GAME.exe
    with_module
    cp original.exe game/GAME.exe
    run 0 "$@" install game/GAME.exe --dll dist/Tamrix.dll
    run 7 "$@" run --dll dist/Other.dll game/GAME.exe --exit 7
    with_module  # once, by the import install added
    has "is installed: it loads the Tamrix.dll beside it, not dist.Other.dll"
    run 0 "$@" uninstall game/GAME.exe
    run 2 "$@" run --dll dist/Other.dll game/GAME.exe
    has "the module would not load: .*it exports no getVersion"
    run 2 "$@" run --dll dist/Missing.dll game/GAME.exe
    has "the module would not load: Tamrix.dll not found"
    cp pe32plus.exe game/GAME.exe
    run 2 "$@" run --dll dist/Tamrix.dll game/GAME.exe
    has "the module would not load: .*not the host build: it is a 64-bit"
else
    # A running game does not stop a rename natively, so that refusal is
    # tamrix.exe's alone; and run starts Windows programs only.
    fresh
    run 2 "$@" run game/GAME.exe
    has "use tamrix.exe"
fi

# A downgrade is refused, with nothing changed, unless the player names the
# older file: from here on the tool runs from a folder of its own holding
# this build's Tamrix.dll, and a later one is beside the game.
mkdir -p tool-copy
count=$#
for word; do
    [ "$count" -eq 1 ] && cp "$word" tool-copy/ && word=$PWD/tool-copy/$(basename "$word")
    set -- "$@" "$word"
    shift
    count=$((count - 1))
done
cp dist/Tamrix.dll tool-copy/Tamrix.dll
# Another build of the same version is no downgrade: install without --dll
# puts the one beside the tool in its place, said by their SHA-256.
fresh
run 0 "$@" install game/GAME.exe --dll dist/rebuilt/Tamrix.dll
run 0 "$@" install game/GAME.exe
has "already installed: .*updated game.Tamrix.dll from version $major.$minor.$release.0 \(SHA-256 [0-9a-f]{16}\.\.\.\) to version $major.$minor.$release.0 \(SHA-256 [0-9a-f]{16}\.\.\.\) \(from .*tool-copy.Tamrix.dll\)"
lacks "newer"
same game/Tamrix.dll tool-copy/Tamrix.dll
for installed_first in yes no; do
    fresh
    cp dist/later/Tamrix.dll game/Tamrix.dll
    [ $installed_first = yes ] && run 0 "$@" install game/GAME.exe --dll dist/later/Tamrix.dll
    cp game/GAME.exe before.exe
    run 1 "$@" install game/GAME.exe
    has "refused: game.Tamrix.dll is version $major.$((minor + 1)).$release.0, newer than .*tool-copy.Tamrix.dll \(version $major.$minor.$release.0\); .*name it with --dll"
    same game/Tamrix.dll dist/later/Tamrix.dll
    same game/GAME.exe before.exe
    [ $installed_first = yes ] || absent game/GAME.exe.tamrix-backup
    run 0 "$@" install game/GAME.exe --dll tool-copy/Tamrix.dll
    has "replaced game.Tamrix.dll, version $major.$((minor + 1)).$release.0, by an older one, version $major.$minor.$release.0 \(tool-copy.Tamrix.dll, named with --dll\); the newer one is kept as game.Tamrix.dll.$major.$((minor + 1)).$release.0.tamrix-backup$"
    same game/Tamrix.dll tool-copy/Tamrix.dll
    same game/Tamrix.dll.$major.$((minor + 1)).$release.0.tamrix-backup dist/later/Tamrix.dll
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all install checks passed"
