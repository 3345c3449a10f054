# Sourced by tests/tool/page_examples.sh: the folders the pages' examples
# run in, each laid out by fixture_NAME in the current folder, with
# $stand_in (the stand-in game), $dll (this build's Tamrix.dll), $tool (the
# tool, as a command) and $root (the source tree) set.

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

# The stand-in game installed, this build's Tamrix.dll beside it, Chances
# above its range in Tamrix.ini, and the Tamrix.log the module wrote when
# the game last started, its first line's time, folder and process and the
# folder in its paths made those of a game in C:\Games started on
# 2026-12-24 at 16:30:05.
fixture_installed_game() {
    cp "$stand_in" GAME.exe
    eval "$tool install GAME.exe --dll '$dll'" >/dev/null 2>&1 || return 1
    printf '[Engine]\r\nChances=250\r\n' >Tamrix.ini
    wine GAME.exe >/dev/null 2>&1
    folder=$(winepath -w "$PWD" 2>/dev/null | sed 's/\\/\\\\/g')
    [ -n "$folder" ] && [ -f Tamrix.log ] || return 1
    sed -e "1s/^\(Tamrix [^ ]*\) [0-9-]* [0-9:]* .* pid [0-9]* /\1 2026-12-24 16:30:05 C:\\\\Games\\\\GAME.exe pid 1234 /" \
        -e "s/$folder/C:\\\\Games/g" Tamrix.log >Tamrix.log.new && mv Tamrix.log.new Tamrix.log
}
