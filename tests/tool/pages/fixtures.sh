# Sourced by tests/tool/page_examples.sh: the folders the pages' examples
# run in, each laid out by fixture_NAME in the current folder, with
# $stand_in (the stand-in game), $dll (this build's Tamrix.dll), $tool (the
# tool, as a command), $root (the source tree) and TAMRIX_CRASH_HOST (the
# crash host of the Wine tests, tests/win32/crash) set.

# The stand-in game of the tests, under the name the player's guide shows.
fixture_stand_in_game() {
    cp "$stand_in" stand_in_game.exe
}

# A Tamrix.ini with an engine type above 5 and a Chances above 100.
fixture_check_warnings() {
    printf '[Engine]\r\nType=9\r\nChances=250\r\n' >Tamrix.ini
}

# The settings files the fly examples name.
fixture_fly() {
    printf '[Engine]\r\nType=3\r\n' >rotary.ini
    printf '[Engine]\r\nType=4\r\n' >stationary.ini
    cp "$root/src/Tamrix.ini" Tamrix.ini
    printf '[Engine]\r\nType=3\r\nChances=100\r\n' >more-wear.ini
}

# start_installed ARGS...: the stand-in game installed as GAME.exe with this
# build's Tamrix.dll and started once with ARGS, and the Tamrix.log the
# module wrote made that of a game in C:\Games started on 2026-12-24 at
# 16:30:05 as process 1234 in 5 ms (its first line, and the folder in its
# paths).
start_installed() {
    cp "$stand_in" GAME.exe
    eval "$tool install GAME.exe --dll '$dll'" >/dev/null 2>&1 || return 1
    wine GAME.exe "$@" >/dev/null 2>&1
    folder=$(winepath -w "$PWD" 2>/dev/null | sed 's/\\/\\\\/g')
    [ -n "$folder" ] && [ -f Tamrix.log ] || return 1
    sed -e "1s/^\(Tamrix [^ ]*\) [0-9-]* [0-9:]* .* pid [0-9]* start-up [0-9]* ms/\1 2026-12-24 16:30:05 C:\\\\Games\\\\GAME.exe pid 1234 start-up 5 ms/" \
        -e "s/$folder/C:\\\\Games/g" Tamrix.log >Tamrix.log.new && mv Tamrix.log.new Tamrix.log
}

# The stand-in game installed and started, with Chances above its range in
# Tamrix.ini.
fixture_installed_game() {
    printf '[Engine]\r\nChances=250\r\n' >Tamrix.ini
    start_installed
}

# The same with Log 2 and a campaign: a date folder with a dated copy of a
# file the game opens, a folder whose name is no date, and a request for a
# file that is not there.
fixture_logged_game() {
    printf '[Engine]\r\nChances=250\r\n[System]\r\nLog=2\r\n' >Tamrix.ini
    mkdir -p data date/180601 date/notes
    echo plain >data/marker.txt
    echo plain >data/plane.dat
    echo dated >date/180601/plane.dat
    start_installed --open 'data\plane.dat' --open 'data\missing.dat'
}

# The crash block the module writes for a fault in its motion hook, in the
# crash host of the Wine tests started as GAME.exe with Log 1 (the fault
# ends the process): crash_block.txt holds the block's lines of Tamrix.log,
# its time and thread made those of the player's guide.
fixture_crashed_game() {
    [ -n "${TAMRIX_CRASH_HOST:-}" ] || return 1
    cp "$TAMRIX_CRASH_HOST" GAME.exe
    cp "$dll" Tamrix.dll
    wine GAME.exe hook 1 >/dev/null 2>&1
    [ -f Tamrix.log ] || return 1
    tr -d '\r' <Tamrix.log | grep '^crash: ' |
        sed -e '1s/^crash: [0-9-]* [0-9:]* /crash: 2026-12-25 12:55:30 /' -e 's/thread [0-9]*/thread 276/g' >crash_block.txt
}
