#!/bin/sh
# The commands tamrix status prints, pasted into the shell they are for and
# run: for tamrix.exe typed into cmd on a Wine console (made on a terminal
# by script, so that letters outside ASCII arrive as the console's own), in
# the tool's folder; for the native tamrix into sh, with the tool on PATH.
# Each must do what status says it does, on games in folders named with
# spaces, letters outside ASCII and the characters each shell acts on
# (& ^ % ! ' $ `). Run as
#   pasted_commands.sh STAND_IN_GAME TAMRIX_DLL OTHER_DLL KIND TOOL...
# in a run directory of its own, with the Wine environment set (KIND exe,
# TOOL "wine tamrix.exe"; or native). Skipped (77) for tamrix.exe where no
# pseudo-terminal can be made.
set -u
stand_in=$1
dll=$2
kind=$4
shift 4
failures=0
. "$(dirname "$0")/../output_checks.sh"
if [ "$kind" = exe ]; then
    script -qec true /dev/null >/dev/null 2>&1 || { echo "no pseudo-terminal here"; exit 77; }
fi
rm -rf work
mkdir work work/tool
cd work || exit 1
tool_folder=$PWD/tool
eval "tool_file=\${$#}"
cp "$dll" tool/Tamrix.dll
if [ "$kind" = exe ]; then
    cp "$tool_file" tool/tamrix.exe
    tamrix() { wine "$tool_folder/tamrix.exe" "$@"; }
else
    cp "$tool_file" tool/tamrix
    tamrix() { "$tool_folder/tamrix" "$@"; }
fi

fail() {
    printf 'FAIL: %s\n' "$*"
    failures=$((failures + 1))
}

# The path the player gives: Windows' for tamrix.exe, as Wine shows it.
given() {
    if [ "$kind" = exe ]; then winepath -w "$1" 2>/dev/null; else echo "$1"; fi
}

# paste COMMAND: COMMAND typed as it stands, its output in said.txt.
paste() {
    rm -f said.txt
    if [ "$kind" = exe ]; then
        said=$(winepath -w "$PWD/said.txt" 2>/dev/null)
        (sleep 2; printf '%s >"%s" 2>&1\r' "$1" "$said"; sleep 1; printf 'exit\r') |
            timeout 120 script -qec "cd '$tool_folder' && stty cols 400 rows 60 && wine cmd" /dev/null >pasted.raw 2>&1
        # Until cmd has run it and left.
        tries=0
        while [ ! -s said.txt ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
    else
        printf '%s >"%s" 2>&1\n' "$1" "$PWD/said.txt" | (cd / && PATH="$tool_folder:$PATH" sh)
    fi
    tr -d '\r' <said.txt >out.txt 2>/dev/null
}

# command TEXT BEFORE AFTER: the command status printed between BEFORE and AFTER.
command_in() {
    sed -n "s/.*$1\(tamrix .*\)$2.*/\1/p" out.txt | head -n 1
}

for name in "Jeux Été" "Игры Ω" "a b&c^d%PATH%e!f'g\$h\`i" "100% (x86); ~=,"; do
    rm -rf "$name"
    mkdir "$name"
    cp "$stand_in" "$name/GAME.exe"
    game=$(given "$PWD/$name/GAME.exe")

    # Not installed: install, pasted, installs.
    run 1 tamrix status "$game"
    install=$(command_in "the game starts without the module: " " adds it, or ")
    run_game=$(command_in " adds it, or " " starts the game with it")
    [ -n "$install" ] || { fail "$name: no install command in what status said"; sed 's/^/  | /' out.txt; continue; }
    paste "$install"
    cmp -s "$name/GAME.exe.tamrix-backup" "$stand_in" && [ -f "$name/Tamrix.dll" ] ||
        fail "$name: $install, pasted, did not install: $(cat out.txt)"

    # Installed, Tamrix.dll gone: uninstall, pasted, takes the module out.
    rm -f "$name/Tamrix.dll"
    run 1 tamrix status "$game"
    uninstall=$(command_in " puts it back, " " takes the module out")
    [ -n "$uninstall" ] || fail "$name: no uninstall command in what status said"
    paste "$uninstall"
    cmp -s "$name/GAME.exe" "$stand_in" || fail "$name: $uninstall, pasted, did not give the game back: $(cat out.txt)"

    # A warning: check, pasted, reads that Tamrix.ini.
    printf '[Engine]\r\nChances=250\r\n' >"$name/Tamrix.ini"
    run 1 tamrix status "$game"
    check=$(command_in "1 warning from tamrix check; " " shows it")
    [ -n "$check" ] || fail "$name: no check command in what status said"
    paste "$check"
    has "^Settings of .*Tamrix.ini, as the module reads them:$" "warning: Engine Chances = 250 is outside 1..100"

    # The game started with the module by run, pasted (tamrix.exe only).
    if [ "$kind" = exe ]; then
        [ -n "$run_game" ] || fail "$name: no run command in what status said"
        paste "$run_game"
        has "^module: loaded" "^getVersion slot: the module's"
    fi

    # Two executables that fit: status, pasted, names one of them.
    cp "$stand_in" "$name/Copy.exe"
    run 1 tamrix status "$(given "$PWD/$name")"
    status=$(command_in "more than one fits: name the one you play, as " " does")
    [ -n "$status" ] || fail "$name: no status command in what status said of the folder"
    paste "$status"
    has "^Game: .*(Copy|GAME).exe$"
    lacks "^Executables in"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all pasted commands did what status said ($kind)"
