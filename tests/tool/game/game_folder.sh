# Sourced by the game tests: the stand-in game run in its folder, and what
# its report says with the module and without it. The folder is
# $game_folder and the executable $game_exe (game and GAME.exe unless set).

# play ARGS...: runs the game in its folder; its report in out.txt, with
# what Wine's loader warns of (an import it found no function for, which
# Windows would refuse to start).
play() {
    (cd "${game_folder:-game}" && WINEDEBUG=warn+module wine "${game_exe:-GAME.exe}" "$@") >out.raw 2>&1
    tr -d '\r' <out.raw >out.txt
}

without_module() {
    play
    has "^module: not loaded" "^getVersion slot: no import of Tamrix.dll" "^motion site: not patched" \
        "^CreateFileA slot: the kernel's" "^marker: plain"
}

# The module loaded by its import, which the loader resolved.
with_module() {
    has "^module: loaded" "^getVersion slot: the module's" "^motion site: patched" \
        "^CreateFileA slot: another function" "^marker: dated"
    lacks "No implementation for"
}
