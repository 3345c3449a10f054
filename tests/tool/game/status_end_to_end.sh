#!/bin/sh
# End-to-end tests of tamrix status on game folders made from the stand-in
# game: all well, and each thing it names, with its exit status; and of
# what tamrix host says of install and of the Tamrix.dll an installed game
# needs. Run as
#   status_end_to_end.sh STAND_IN_GAME TAMRIX_DLL OTHER_DLL KIND TOOL...
# in a run directory of its own, with the Wine environment set; KIND is
# "exe" for tamrix.exe (TOOL is e.g. "wine tamrix.exe") or "native". The start-up reports are
# fixtures written here in the module's format.
set -u
stand_in=$1
dll=$2
other=$3
kind=$4
shift 4
failures=0
. "$(dirname "$0")/../output_checks.sh"
rm -rf work tool
mkdir work tool
cd work || exit 1
cp "$stand_in" original.exe
cp "$dll" current.dll

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The tool runs from a folder of its own (the last word of TOOL copied
# there), whose Tamrix.dll the cases choose.
tool_folder=$PWD/../tool
count=$#
for word; do
    [ "$count" -eq 1 ] && cp "$word" "$tool_folder/" && word=$tool_folder/$(basename "$word")
    set -- "$@" "$word"
    shift
    count=$((count - 1))
done

. "$(dirname "$0")/dll_copies.sh"
dll_copies current.dll

# log FILE LINE...: a start-up report, with Windows line ends.
log() {
    file=$1
    shift
    : >"$file"
    for line; do printf '%s\r\n' "$line" >>"$file"; done
}
first='Tamrix 1.163 2026-12-24 16:30:05 C:\Games\My Sim\GAME.exe pid 1234 start-up 12 ms'
good_log() {
    log game/Tamrix.log "$first" 'host: fits' 'settings: C:\Games\My Sim\Tamrix.ini' \
        'setting: [System] Info=1 (default)' 'patched: aircraft hook 0x4A1B20-0x4A1B2B' \
        'patched: motion hook 0x4B1000-0x4B1010' 'not patched: rearm time ([Gun] TamrixDT=10)' \
        'slot: FindFirstFileA held KERNEL32.dll!FindFirstFileA; routed calls go on to it' \
        'slot: CreateFileA held nothing; routed calls go on to the module'"'"'s own KERNEL32.dll!CreateFileA' \
        'dates: 1 date directories listed; default campaign day 1918-07-01' \
        'module: GAME.exe C:\Games\My Sim\GAME.exe 1.0.0.0'
}

# All well: installed, this tool's Tamrix.dll, a clean Tamrix.ini, one date
# folder, and a report of a start that fit.
fresh() {
    rm -rf game
    mkdir -p game/date/180601
    cp original.exe game/GAME.exe
    echo dated >game/date/180601/marker.txt
    printf '[Engine]\r\nType=3\r\n' >game/Tamrix.ini
    "$@" install game/GAME.exe --dll current.dll >/dev/null 2>&1 || fail "the fixture did not install"
    good_log
}

fresh "$@"
for target in game game/GAME.exe; do
    run 0 "$@" status $target
    has "^Game: game.GAME.exe" "fits the host build; Tamrix.dll is in its imports" "version 1.163.1.0, this tool's" \
        "tamrix check gives no warnings" "^Date folders: 1 in game.date$" "180601" \
        "last started with the module on 2026-12-24 at 16:30:05 \(Tamrix 1.163, C:.Games.My Sim.GAME.exe, pid 1234\)" \
        "fit the host build and patched 2 groups \(1 left out by the settings\)" "^All is well.$"
    lacks "!"
    lacks "the host gets"
done

# Each thing status names, in a case of its own: NAME STATUS PATTERN; the
# case's function changes the all-well folder.
case_not_installed() { "$@" uninstall game/GAME.exe; rm game/Tamrix.log; }
case_started_by_run() { "$@" uninstall game/GAME.exe; good_log; }
# A report from before uninstall tells nothing of how the game starts now.
case_log_before_uninstall() { "$@" uninstall game/GAME.exe; }
# Windows finds GAME.exe for game.exe: tamrix run game.exe writes that name.
case_run_in_other_case() {
    "$@" uninstall game/GAME.exe
    good_log
    sed -i 's/GAME\.exe pid/game.exe pid/' game/Tamrix.log
}
case_overlay() { "$@" uninstall game/GAME.exe; printf 'overlay data' >>game/GAME.exe; rm game/Tamrix.log; }
case_not_the_host() { cp "$other" game/GAME.exe; }
case_dll_missing() { rm game/Tamrix.dll; }
case_dll_older() { cp older.dll game/Tamrix.dll; }
case_dll_newer() { cp newer.dll game/Tamrix.dll; }
case_dll_previous() { cp previous.dll game/Tamrix.dll; }
case_log_none_current() { rm game/Tamrix.log; }
case_log_none_previous() { cp previous.dll game/Tamrix.dll; rm game/Tamrix.log; }
case_log_none_unversioned() { cp unversioned.dll game/Tamrix.dll; rm game/Tamrix.log; }
case_dll_unversioned() { cp unversioned.dll game/Tamrix.dll; }
case_dll_other() { cp "$other" game/Tamrix.dll; }
case_dll_folder() { rm game/Tamrix.dll; mkdir game/Tamrix.dll; }
case_dll_beside_tool_other() { cp older.dll "$tool_folder/Tamrix.dll"; }
case_ini_warnings() { printf '[Engine]\r\nChances=250\r\nTpye=3\r\nType=9\r\n[Wind]\r\nVelocity=-5\r\n' >game/Tamrix.ini; }
case_ini_folder() { rm game/Tamrix.ini; mkdir game/Tamrix.ini; }
case_ini_binary() { printf 'MZ\220\000\003\000\000\000' >game/Tamrix.ini; }
case_ini_marked() { printf '\357\273\277[Engine]\r\nType=3\r\n' >game/Tamrix.ini; }
case_ini_utf16() { printf '\000[\000E\000n\000g\000i\000n\000e\000]' >game/Tamrix.ini; }
case_dates_flagged() { mkdir game/date/notes game/date/170230; }
module_line='module: GAME.exe C:\Games\My Sim\GAME.exe 1.0.0.0'
case_log_host() {
    log game/Tamrix.log "$first" 'host: does not fit: loaded at 0x10000000; nothing patched' \
        'settings: C:\Games\My Sim\Tamrix.ini' "$module_line"
}
# The report the module writes on a processor without SSE2 (its two lines).
case_log_no_sse2() {
    log game/Tamrix.log "$first" \
        'host: this processor has no SSE2, which the module needs (a Pentium 4, an Athlon 64 or later); nothing patched'
}
case_log_failed() { good_log; printf 'failed: info line: write at 0x4C0010 (error 998)\r\n' >>game/Tamrix.log; }
case_log_plugin() {
    good_log
    printf 'slot: CreateFileA held SlotHook.dll+0x1040 (C:\\Games\\SlotHook.dll); routed calls go on to it\r\n' >>game/Tamrix.log
}
case_log_replaced() { good_log; printf 'setting: [Engine] Chances=100 (file: 250, taken as 100)\r\n' >>game/Tamrix.log; }
case_log_no_settings() {
    log game/Tamrix.log "$first" 'host: fits' 'settings: none at C:\Users\me\Tamrix.ini; every setting at its default' \
        'patched: aircraft hook 0x4A1B20-0x4A1B2B' "$module_line"
}
case_log_cut_after_settings() { log game/Tamrix.log "$first" 'host: fits' 'settings: C:\Games\My Sim\Tamrix.ini'; }
case_log_none() { rm game/Tamrix.log; }
case_log_none_dll_missing() { rm game/Tamrix.log game/Tamrix.dll; }
case_log_none_log0() { rm game/Tamrix.log; printf '[System]\r\nLog=0\r\n' >game/Tamrix.ini; }
case_log_cut() { log game/Tamrix.log "$first"; }
case_log_other_executable() {
    log game/Tamrix.log "${first%%GAME.exe*}Other.exe pid 9" 'host: fits' 'patched: aircraft hook 0x4A1B20-0x4A1B2B' \
        'module: Other.exe C:\Games\My Sim\Other.exe'
}
case_log_no_report() { printf 'MZ\220\000\003\000' >game/Tamrix.log; }
case_log_folder() { rm game/Tamrix.log; mkdir game/Tamrix.log; }
# crash_log WHERE OUTCOME: the report, then a crash block at WHERE.
crash_log() {
    good_log
    printf '%s\r\n' 'crash: 2026-12-25 12:55:30 access violation (0xC0000005) reading 0xDEAD003C, thread 276' \
        "crash: at $1" 'crash: registers EAX=0xDEAD0000 EBX=0xB0B0B0B0' \
        'crash: last hook on this thread: the motion hook (updateLinearMotion), host clock 120 ms' \
        'crash: stack: the game'"'"'s code at 0x4068CB, in bytes Tamrix.dll patched (motion hook)' "$2" >>game/Tamrix.log
}
ending='crash: the process is ending (the fault was not caught)'
case_crash_module() { crash_log 'Tamrix.dll!updateLinearMotion+0x2A' "$ending"; }
case_crash_patched() {
    crash_log 'the game'"'"'s code at 0x5078A7, in bytes Tamrix.dll patched (jam clearing)' \
        'crash: the game went on (it caught the fault)'
}
case_crash_game() { crash_log 'the game'"'"'s own code at 0x4A1234 (GAME.exe+0xA1234)' "$ending"; }
case_crash_other() { crash_log 'OTHER.dll+0x1040 (version 2.5.0.1)' "$ending"; }
case_crash_cut() { crash_log 'Tamrix.dll+0x1F00' ''; }
# new_crash_log OUTCOME...: the report, then a block as this release writes
# it (at the fault), then the lines of what came of it.
new_crash_log() {
    good_log
    printf '%s\r\n' 'crash: 2026-12-25 12:55:30 access violation (0xC0000005) reading 0xDEAD003C, thread 276, fault 1' \
        'crash: at Tamrix.dll!updateLinearMotion+0x2A' \
        'crash: last hook on this thread: the motion hook (updateLinearMotion), host clock 120 ms' \
        'crash: fault 1 of thread 276: seen as it happened; what came of it follows in a line of its own' "$@" \
        >>game/Tamrix.log
}
case_crash_repeated() {
    new_crash_log 'crash: fault 1 of thread 276: the game went on (it caught the fault); the same fault 9 times, first at 12:55:30, last at 12:55:31'
}
case_crash_killed() { new_crash_log; }
# The next starts keep the log of the crash as TamrixCrash.log.
case_crash_kept() {
    new_crash_log "crash: fault 1 of thread 276: $ending"
    mv game/Tamrix.log game/TamrixCrash.log
    good_log
    printf 'earlier crash: TamrixCrash.log, 2 starts ago\r\n' >>game/Tamrix.log
}
case_crash_kept_last() {
    case_crash_kept
    good_log
    printf 'earlier crash: TamrixCrash.log, 1 start ago\r\n' >>game/Tamrix.log
}
case_crash_kept_gone() { good_log; printf 'earlier crash: TamrixCrash.log, 2 starts ago\r\n' >>game/Tamrix.log; }
# Reloads of Tamrix.ini while the game ran ([System] Reload=1).
reload_log() {
    good_log
    printf '%s\r\n' 'reload: 2026-12-24 16:31:00 Tamrix.ini read again: 1 setting changed' \
        'setting: [Engine] A=70 (was 60)' "reload: 2026-12-24 16:32:10 Tamrix.ini read again: $1" "$2" "$3" \
        >>game/Tamrix.log
}
case_reload_taken() { reload_log '1 setting changed' 'setting: [Wind] Velocity=25 (was 20)' ''; }
case_reload_restart() {
    reload_log '1 setting changed, 1 not applied until a restart' 'setting: [Wind] Velocity=25 (was 20)' \
        'reload: [System] Info=0 needs a restart (start-up took 1); not applied'
}
case_reload_still() {
    reload_log '1 setting changed' 'setting: [Wind] Velocity=25 (was 20)' \
        'reload: [System] Info=0 still needs a restart (start-up took 1); not applied'
}
case_reload_back() {
    reload_log '0 settings changed' 'reload: [System] Info=1 is what start-up took again: no restart needed for it' ''
}

while read -r name status pattern; do
    {
        fresh "$@"
        case_$name "$@" >/dev/null 2>&1
        run "$status" "$@" status game
        has "$pattern"
        if [ "$status" -ne 0 ]; then has "^[0-9]+ things? to look at \(marked !\)\.$"; fi
        rm -f "$tool_folder/Tamrix.dll"
    } </dev/null
done <<'EOF'
not_installed 1 ! the game starts without the module: tamrix install game.GAME.exe adds it, or tamrix run game.GAME.exe
started_by_run 0 the module started with it last time \(by tamrix run or a loader\); tamrix install game.GAME.exe adds it
run_in_other_case 0 the module started with it last time \(by tamrix run or a loader\)
log_before_uninstall 1 ^  written before GAME.exe was last changed \(by install, uninstall or an update of the game\)
overlay 1 ! tamrix install refuses it: it carries 12 bytes of data after its last section.*; what works instead: tamrix run game.GAME.exe starts the game with the module, the file unchanged
not_the_host 1 ^  GAME.exe: does not fit: it is a DLL, not a program
dll_missing 1 ! missing: the game will not start \(it imports Tamrix.dll\); tamrix install game.GAME.exe puts it back
dll_older 1 ! version 1.162.1.0, older than this tool's 1.163.1.0: check, fly and dates show what 1.163.1.0 does
dll_newer 1 ! version 1.164.1.0, newer than this tool's 1.163.1.0: .*use the tool that came with it
dll_previous 1 ! version 1.163, older than this tool's 1.163.1.0
log_none_current 0 ^Tamrix.log: none \(
log_none_previous 1 ^    the Tamrix.dll that ran is too old to write one: the one beside the game is older than 1.163.1.0, a release before this scheme of versions .*the earlier of those write none
log_none_unversioned 1 ^    the Tamrix.dll that ran is too old to write one: the one beside the game is older than 1.163.1.0
dll_unversioned 1 ! no version resource
dll_other 1 ! not Tamrix.dll \(it exports no getVersion.*the game will not start
dll_folder 2 ! it is a folder, not the module: the game will not start \(it imports Tamrix.dll\); move that folder away, then tamrix install game.GAME.exe puts the module there
dll_beside_tool_other 0 the Tamrix.dll beside tamrix .* is another file, version 1.162.1.0
ini_warnings 1 ! [0-9]+ warnings from tamrix check; tamrix check game.Tamrix.ini shows them all
ini_folder 1 ! .*Tamrix.ini is a folder, not a settings file
ini_utf16 1 ! .*UTF-16 without a byte-order mark
ini_binary 1 ! .*Tamrix.ini is not a text file .*; save it as plain text
ini_marked 1 ^    warning: line 1: the file starts with a UTF-8 byte-order mark: on Windows the game does not find the section \[Engine\] of line 1 \(Wine's reader does\)
dates_flagged 1 ! tamrix dates flags the entries above; tamrix dates game shows which copy the host gets
log_host 1 ! it found no host build \(loaded at 0x10000000\) and patched nothing
log_no_sse2 1 ! the processor it ran on has no SSE2, which the module needs \(a Pentium 4, an Athlon 64 or later\): it patched nothing
log_failed 1 ! a write failed: info line: write at 0x4C0010 \(error 998\); that part of the module does not work
log_plugin 1 ! another plug-in on a slot: CreateFileA held SlotHook.dll\+0x1040
reload_taken 0 ^  Tamrix.ini was read again 2 times while the game ran; the last, on 2026-12-24 at 16:32:10: 1 setting changed
reload_restart 1 ^  Tamrix.ini was read again 2 times while the game ran; the last, on 2026-12-24 at 16:32:10: 1 setting changed, 1 not applied until a restart
reload_restart 1 ! \[System\] Info=0 needs a restart \(start-up took 1\); not applied: start the game again to take it
reload_still 1 ! \[System\] Info=0 still needs a restart \(start-up took 1\); not applied: start the game again to take it
reload_back 0 ^    \[System\] Info=1 is what start-up took again: no restart needed for it
log_replaced 1 ! a setting replaced: \[Engine\] Chances=100 \(file: 250, taken as 100\); tamrix check says why
log_no_settings 1 ! it found no Tamrix.ini \(it looked at C:.Users.me.Tamrix.ini\) though there is one here
log_cut 1 ! the report ends before it says whether the game fit
log_cut_after_settings 1 ! it fit the host build, but the report ends after its settings: line, before the modules every whole report ends with
log_none 0 ^    the module was not loaded: the game has not started since tamrix install$
log_none_dll_missing 1 ^    the game does not start without the Tamrix.dll it imports \(above\)$
log_none_log0 0 ^    \[System\] Log is 0 in game.Tamrix.ini: the module writes none \(this is so here\)
log_other_executable 0 that was Other.exe, not GAME.exe
log_no_report 1 ! not the module's start-up report: its first line is not the module's
log_folder 2 ! cannot be read: it is a folder, not a file: the module cannot write its report there; move that folder away
crash_module 1 ! the game crashed on 2026-12-25 at 12:55:30: a fault in Tamrix.dll \(the motion hook, updateLinearMotion\+0x2A\): send Tamrix.log, Tamrix.ini and what you did just before it to wherever you got Tamrix$
crash_patched 1 ! a fault on 2026-12-25 at 12:55:30, which the game caught and went on: a fault in the game's code at 0x5078A7, in bytes Tamrix.dll patched \(jam clearing\): send Tamrix.log, Tamrix.ini and what you did just before it to wherever you got Tamrix$
crash_game 1 ! the game crashed on 2026-12-25 at 12:55:30: in the game's own code at 0x4A1234, not in Tamrix's
crash_other 1 ! the game crashed on 2026-12-25 at 12:55:30: in OTHER.dll \(version 2.5.0.1\), another module of the game's, not Tamrix's
crash_cut 1 ! the game crashed on .*: a fault in Tamrix.dll \(the motion hook, Tamrix.dll\+0x1F00\): send Tamrix.log, Tamrix.ini and what you did just before it to wherever you got Tamrix \(the report of it is cut short\)$
crash_repeated 1 ! a fault on 2026-12-25 at 12:55:30 \(the same fault 9 times, first at 12:55:30, last at 12:55:31\), which the game caught and went on: a fault in Tamrix.dll \(the motion hook, updateLinearMotion\+0x2A\)
crash_killed 1 ! a fault on 2026-12-25 at 12:55:30, after which nothing more was written \(the game's own crash handler ended it, or it was ended from outside\): a fault in Tamrix.dll
crash_kept 1 ^  the start 2 starts before the last one, on 2026-12-24 at 16:30:05, wrote down a crash; its log is kept as game.TamrixCrash.log:$
crash_kept_last 1 ^  the start before the last one, on 2026-12-24 at 16:30:05, wrote down a crash; its log is kept as game.TamrixCrash.log:$
crash_kept_gone 0 ^  the crash of 2 starts ago is not in game.TamrixCrash.log \(it is gone\)$
EOF

# Where the crash is kept under another name, the file to send is that one,
# and status says that deleting it clears it: a crash kept as
# TamrixCrash.log; caught faults kept beside it as TamrixCaught.log; a crash
# left in Tamrix.log (a viewer held it) while the last start wrote
# Tamrix2.log; a second game's log beside the first one's; a block after a
# run of zero bytes (a write that failed), read whole.
later_log() { # later_log FILE LINE...: good_log's report as FILE, a minute later
    later=$1
    shift
    mv game/Tamrix.log game/Tamrix.log.aside
    good_log
    sed 's/16:30:05/16:31:05/' game/Tamrix.log >"$later"
    mv game/Tamrix.log.aside game/Tamrix.log
    for line; do printf '%s\r\n' "$line" >>"$later"; done
}
caught_block() { # caught_block FAULT: a block of a caught fault
    printf '%s\r\n' "crash: 2026-12-25 12:55:30 access violation (0xC0000005) reading 0xDEAD003C, thread 276, fault $1" \
        'crash: at Tamrix.dll!updateLinearMotion+0x2A' \
        "crash: fault $1 of thread 276: seen as it happened; what came of it follows in a line of its own" \
        "crash: fault $1 of thread 276: the game went on (it caught the fault)"
}
send='Tamrix.ini and what you did just before it to wherever you got Tamrix$'
fresh "$@"
case_crash_kept
run 1 "$@" status game
has "^  ! a fault on 2026-12-25 at 12:55:30, .*: a fault in Tamrix.dll \(the motion hook, updateLinearMotion\+0x2A\): send TamrixCrash.log, $send" \
    "^    it is shown at every start until you delete game.TamrixCrash.log \(once sent, or if you need it no more\): that clears it$"
lacks "send Tamrix.log"
rm game/TamrixCrash.log
run 0 "$@" status game
lacks "!"

fresh "$@"
case_crash_kept
caught_block 1 >game/TamrixCaught.log.block
{ good_log; sed 's/16:30:05/16:29:05/' game/Tamrix.log; cat game/TamrixCaught.log.block; } >game/TamrixCaught.log.new
mv game/TamrixCaught.log.new game/TamrixCaught.log
rm game/TamrixCaught.log.block
good_log
printf '%s\r\n' 'earlier crash: TamrixCrash.log, 2 starts ago' 'earlier crash: TamrixCaught.log, 1 start ago' \
    'kept: Tamrix.log as TamrixCaught.log: faults the game caught and went on from, which do not replace the crash in TamrixCrash.log' \
    >>game/Tamrix.log
run 1 "$@" status game
has "^  the module's report: kept: Tamrix.log as TamrixCaught.log: faults the game caught" \
    "^  the start 2 starts before the last one, on 2026-12-24 at 16:30:05, wrote down a crash; its log is kept as game.TamrixCrash.log:$" \
    "^  the start before the last one, on 2026-12-24 at 16:29:05, wrote down a crash; its log is kept as game.TamrixCaught.log:$" \
    "^  ! a fault on 2026-12-25 at 12:55:30, which the game caught and went on: a fault in Tamrix.dll .*: send TamrixCaught.log, $send" \
    "^    it is shown at every start until you delete game.TamrixCaught.log"

fresh "$@"
new_crash_log "crash: fault 1 of thread 276: $ending"
later_log game/Tamrix2.log 'earlier crash: Tamrix.log, 1 start ago' \
    'kept: the crash in Tamrix.log stays there: it cannot be renamed TamrixCrash.log (in use by another process (32): another program holds one of them open); the next start tries again' \
    'log: this start writes Tamrix2.log'
run 1 "$@" status game
has "^Tamrix2.log: game.Tamrix2.log$" "^  the last start wrote Tamrix2.log, not Tamrix.log, which it could not take" \
    "on 2026-12-24 at 16:31:05" "^  the module's report: log: this start writes Tamrix2.log$" \
    "^  the start before the last one, on 2026-12-24 at 16:30:05, wrote down a crash; it is still in game.Tamrix.log \(the module could not rename it, above\):$" \
    "^  ! a fault on 2026-12-25 at 12:55:30, .*: send Tamrix.log, $send"
lacks "also here"

fresh "$@"
later_log game/Tamrix2.log 'log: Tamrix.log is being written by another program (another game running in this folder): left to it' \
    'log: this start writes Tamrix2.log'
caught_block 1 >>game/Tamrix2.log
run 1 "$@" status game
has "^Tamrix2.log: game.Tamrix2.log$" "^  the module's report: log: Tamrix.log is being written by another program" \
    "^  ! a fault on 2026-12-25 at 12:55:30, which the game caught and went on: .*: send Tamrix2.log, $send"
mv game/Tamrix2.log game/Tamrix2.keep
sed 's/16:31:05/16:29:05/' game/Tamrix2.keep >game/Tamrix2.log
rm game/Tamrix2.keep
run 1 "$@" status game
has "^Tamrix.log: game.Tamrix.log$" \
    "^  also here: game.Tamrix2.log, the log of an earlier start or of another game in this folder \(GAME.exe on 2026-12-24 at 16:29:05, pid 1234\)$" \
    "^  ! a fault on 2026-12-25 at 12:55:30, which the game caught and went on: .*: send Tamrix2.log, $send"
# Started in the same second as the first game (two started at once): the
# second is the later start all the same, as it found Tamrix.log taken.
sed -i 's/16:29:05/16:30:05/' game/Tamrix2.log
run 1 "$@" status game
has "^Tamrix2.log: game.Tamrix2.log$" "^  the last start wrote Tamrix2.log, not Tamrix.log" \
    "^  also here: game.Tamrix.log, the log of an earlier start or of another game in this folder \(GAME.exe on 2026-12-24 at 16:30:05, pid 1234\)$"

# The player's guide's example of a kept crash is what status says of it.
fresh "$@"
mv game/Tamrix.log game/Tamrix.log.aside
good_log
sed 's/2026-12-24 16:30:05/2026-12-25 12:50:02/' game/Tamrix.log >game/TamrixCrash.log
printf '%s\r\n' 'crash: 2026-12-25 12:55:30 access violation (0xC0000005) reading 0xDEAD003C, thread 276, fault 1' \
    'crash: at Tamrix.dll!updateLinearMotion+0x2A' \
    'crash: last hook on this thread: the motion hook (updateLinearMotion), host clock 120 ms' \
    'crash: fault 1 of thread 276: seen as it happened; what came of it follows in a line of its own' \
    'crash: fault 1 of thread 276: the process is ending (the fault was not caught)' >>game/TamrixCrash.log
mv game/Tamrix.log.aside game/Tamrix.log
printf 'earlier crash: TamrixCrash.log, 1 start ago\r\n' >>game/Tamrix.log
run 1 "$@" status game
guide=$(dirname "$0")/../../../docs/players-guide.md
sed -n '/wrote down a crash; its log is kept as \.\\TamrixCrash.log:$/,/that clears it$/p' "$guide" | sed 's/^  //' >guide.txt
sed -n '/wrote down a crash; its log is kept as /,/that clears it$/p' out.txt | sed 's|game[/\\]|.\\|g' >said.txt
[ "$(wc -l <guide.txt)" -eq 3 ] && cmp -s guide.txt said.txt ||
    fail "the player's guide's kept crash is not what status says: $(diff guide.txt said.txt)"

fresh "$@"
{ caught_block 1; printf '\0\0\0\0\0\0\0\0'; caught_block 2; } >>game/Tamrix.log
run 1 "$@" status game
[ "$(grep -c 'which the game caught and went on' out.txt)" -eq 2 ] ||
    fail "status did not read both caught faults around a run of zero bytes: $(cat out.txt)"
lacks "crashed on"

# The warnings are check's, the first three of them, and how many more.
fresh "$@"
case_ini_warnings
run 1 "$@" status game
has "warning: Engine Chances = 250 is outside 1..100" "^    \.\.\. and 1 more$"
shown=$(grep -c "^    warning: " out.txt)
[ "$shown" -eq 3 ] || fail "status showed $shown of check's 4 warnings, not 3"
printf '[Engine]\r\nChances=250\r\nType=9\r\n' >game/Tamrix.ini
run 1 "$@" status game
lacks "more$"
[ "$(grep -c "^    warning: " out.txt)" -eq 2 ] || fail "status did not show both of check's 2 warnings"

# No report of this executable's start: only the reasons that can apply
# here, each a line, the known ones first; a report older than the
# executable does not count as a start with the module, nor does a report
# cut short end on "All is well."
fresh "$@"
rm game/Tamrix.log
run 0 "$@" status game
has "^Tamrix.log: none \(game.Tamrix.log\)$" "^  the module writes it at every start of the game; there is none here because:$" \
    "^    the module was not loaded: the game has not started since tamrix install$"
lacks "Log is 0|cannot write its folder|VirtualStore|too old|or when"
[ "$(sed -n '/^Tamrix.log: none/,/^All is well/p' out.txt | wc -l)" -eq 4 ] ||
    fail "status without Tamrix.log says more than the one reason there is: $(cat out.txt)"
printf '[System]\r\nLog=0\r\n' >game/Tamrix.ini
rm game/Tamrix.dll
cp previous.dll game/Tamrix.dll
run 1 "$@" status game
has "there is none here because:$" "^    \[System\] Log is 0 in game.Tamrix.ini: the module writes none \(this is so here\)$" \
    "^  or when:$" "^    the Tamrix.dll that ran is too old to write one" "^    the module was not loaded: the game has not started since"
[ "$(grep -n 'Log is 0 in' out.txt | cut -d: -f1)" -lt "$(grep -n 'too old to write' out.txt | cut -d: -f1)" ] ||
    fail "status does not say first the reason that is known"
# A folder the player may not write: said, and first (natively as another
# user where the tests run as root, whom no permission stops; tamrix.exe
# runs as the user who runs Wine).
fresh "$@"
rm game/Tamrix.log
chmod a-w game
as_player=""
[ "$(id -u)" -eq 0 ] && [ "$kind" = native ] && as_player="setpriv --reuid=65534 --regid=65534 --clear-groups"
if [ "$(id -u)" -ne 0 ] || [ -n "$as_player" ]; then
    run 0 $as_player "$@" status game
    has "^    the game cannot write its folder, game \(this is so here" "^    the module was not loaded"
    [ "$(grep -n 'cannot write its folder' out.txt | cut -d: -f1)" -lt "$(grep -n 'module was not loaded' out.txt | cut -d: -f1)" ] ||
        fail "status does not say first that the folder cannot be written"
else
    echo "SKIP: a folder tamrix.exe may not write: Wine runs as root here"
fi
chmod u+w game
for name in log_before_uninstall log_cut_after_settings; do
    fresh "$@"
    case_$name "$@" >/dev/null 2>&1
    run 1 "$@" status game
    lacks "All is well"
    lacks "the module started with it last time"
done

# Nothing wrong, but another Tamrix.dll beside the tool: the double-click
# offers it next, so status does not end on "All is well."
fresh "$@"
case_dll_beside_tool_other
run 0 "$@" status game
lacks "All is well"
has "^Nothing to look at, but the Tamrix.dll beside tamrix is another than the game's \(above\)\.$"
rm -f "$tool_folder/Tamrix.dll"

# A game under Program Files: Windows' VirtualStore, as Windows lays it out
# in the Wine prefix (Wine redirects nothing, and gives tamrix.exe its own
# LOCALAPPDATA; the native tool is given the same folder), shadows the game
# folder's Tamrix.ini, holds the Tamrix.log and a date folder.
local_app_data=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
programs="$WINEPREFIX/drive_c/Program Files (x86)"
place="Tamrix status $kind${TAMRIX_TEST_OLDER_WINDOWS:+ older windows}"
store="$local_app_data/VirtualStore/Program Files (x86)/$place/game"
work=$PWD
rm -rf "$programs/$place" "$local_app_data/VirtualStore/Program Files (x86)/$place"
mkdir -p "$programs/$place" "$store/date/180601"
cp original.exe current.dll "$programs/$place/"
cd "$programs/$place" || exit 1
fresh "$@"
mv game/Tamrix.log "$store/"
printf '[Engine]\r\nType=9\r\n' >"$store/Tamrix.ini"
echo stored >"$store/date/180601/marker.txt"
echo added >"$store/date/180601/added.txt"
mkdir -p "$store/date/180701"
echo late >"$store/date/180701/late.txt"
run 1 env LOCALAPPDATA="$local_app_data" "$@" status game
has "^Tamrix.ini: .*VirtualStore.Program Files \(x86\).$place.game.Tamrix.ini$" \
    "^  the game reads and writes this copy in Windows' VirtualStore, not game.Tamrix.ini" \
    "^  ! game.Tamrix.ini is not read while this copy is there: edit this one" "warning: Engine Type = 9 is above 5" \
    "^Windows' VirtualStore holds date folders for this game too, .*VirtualStore.Program Files \(x86\).$place.game.date" \
    "^  180601.marker.txt: in place of game.date.180601.marker.txt$" "^  180601.added.txt: not in game.date$" \
    "^  ! the VirtualStore's date folders change what the game gets \(above\): tamrix dates game shows which copy the host gets of each file, the store's marked$" \
    "^Tamrix.log: .*VirtualStore.Program Files \(x86\).$place.game.Tamrix.log$" \
    "last started with the module on 2026-12-24 at 16:30:05"
lacks "tamrix dates flags"
cd game || exit 1
run 1 env LOCALAPPDATA="$local_app_data" "$@" check
has "warning: the game does not read Tamrix.ini: Windows gives it the copy in its VirtualStore, .*$place.game.Tamrix.ini, in its place"
run 1 env LOCALAPPDATA="$local_app_data" "$@" dates
has "^  180601.marker.txt: in place of .*date.180601.marker.txt$" "the store's marked\):$" \
    "^     1  180601$" "^     2  180701 +in the VirtualStore alone$" \
    "^  added.txt +date.180601.added.txt  \(the VirtualStore's copy, which the game folder lacks\)$" \
    "^  late.txt +date.180701.late.txt  \(the VirtualStore's copy, which the game folder lacks\)$" \
    "^  marker.txt +date.180601.marker.txt  \(the VirtualStore's copy, in place of .*date.180601.marker.txt\)$"
mv date date.away
run 1 env LOCALAPPDATA="$local_app_data" "$@" dates
has "^  no folder .*date: the game gets the VirtualStore's alone$" \
    "^  marker.txt +date.180601.marker.txt  \(the VirtualStore's copy, which the game folder lacks\)$"
mv date.away date
cd .. || exit 1
rm "$store/Tamrix.log" "$store/Tamrix.ini"
rm -r "$store/date"
run 0 env LOCALAPPDATA="$local_app_data" "$@" status game
has "^Tamrix.ini: game.Tamrix.ini$" \
    "^    Windows puts it in the VirtualStore, .*VirtualStore.Program Files \(x86\).$place.game.Tamrix.log \(none there now\)$"
lacks "VirtualStore holds"
if [ "$kind" = native ]; then
    # Linux sets no LOCALAPPDATA: the store cannot be looked in, and status says how.
    run 0 env -u LOCALAPPDATA "$@" status game
    has "^    Windows puts it in the VirtualStore \(%LOCALAPPDATA%.VirtualStore.\.\.\.\): set LOCALAPPDATA to look there$"
fi
cd "$work" || exit 1
rm -rf "$programs/$place" "$local_app_data/VirtualStore/Program Files (x86)/$place"

# A folder given by its full Unix path: every path it prints keeps '/'.
fresh "$@"
run 0 "$@" status "$PWD/game"
has "^Tamrix.dll: $PWD/game/Tamrix.dll$" "^Tamrix.ini: $PWD/game/Tamrix.ini$" "^Tamrix.log: $PWD/game/Tamrix.log$"
lacks 'game[\\]'

# A folder: the one executable that fits, or a list of them with why not.
fresh "$@"
cp "$other" game/Other.exe
run 0 "$@" status game
has "^Game: game.GAME.exe"
cp original.exe game/Copy.exe
run 1 "$@" status game
has "^Executables in game:$" "^  Copy.exe: fits; not installed \(Tamrix.dll is not in its imports\)$" \
    "^  GAME.exe: fits; installed \(by tamrix install\); it starts with the Tamrix.dll beside it$" \
    "^  Other.exe: does not fit: it is a DLL" "! more than one fits: name the one you play"
# Two of them started in the folder at once: which log is whose.
later_log game/Tamrix2.log 'log: Tamrix.log is being written by another program (another game running in this folder): left to it'
sed -i 's/My Sim.GAME.exe pid 1234/My Sim\\Copy.exe pid 77/' game/Tamrix2.log
caught_block 1 >>game/Tamrix2.log
run 1 "$@" status game
has "^Logs in game:$" "^  game.Tamrix.log: the log of a start of GAME.exe on 2026-12-24 at 16:30:05, pid 1234$" \
    "^  game.Tamrix2.log: the log of a start of Copy.exe on 2026-12-24 at 16:31:05, pid 77; it holds a crash: tamrix status on that executable says more$"
rm game/Tamrix2.log
# Each that fits says whether it starts: the one that imports a missing
# Tamrix.dll is marked, whoever put the import there (here a hand that made
# msvcrt.dll's import Tamrix.dll's).
cp original.exe game/Third.exe
printf Tamrix.dll | dd of=game/Third.exe bs=1 seek="$(LC_ALL=C grep -obUa msvcrt.dll original.exe | head -n1 | cut -d: -f1)" \
    conv=notrunc 2>/dev/null
run 1 "$@" status game
has "^  Third.exe: fits; Tamrix.dll is in its imports, put there by another tool; it starts with the Tamrix.dll beside it$"
rm game/Tamrix.dll
run 1 "$@" status game
has "^  ! Third.exe: fits; Tamrix.dll is in its imports, put there by another tool, but it will not start: game.Tamrix.dll is missing; put the module there as Tamrix.dll$"
rm game/Third.exe
run 1 "$@" status game
has "^  Copy.exe: fits; not installed" \
    "^  ! GAME.exe: fits; installed \(by tamrix install\), but it will not start: game.Tamrix.dll is missing; tamrix install game.GAME.exe puts the module there$" \
    "^2 things to look at"
rm game/GAME.exe game/Copy.exe
run 1 "$@" status game
has "! none of them is the host build"
run 1 "$@" status game/Other.exe
has "^Game: game.Other.exe" "! does not fit: it is a DLL, not a program"
rm -rf game
mkdir game
run 1 "$@" status game
has "! no executable \(.exe\) here"
run 2 "$@" status missing
has "missing"
run 2 "$@" status game/GAME.exe
has "cannot read game.GAME.exe"

# host gives install's verdict too, and what works where install refuses;
# on an installed game it sees the Tamrix.dll the game cannot start without.
fresh "$@"
"$@" uninstall game/GAME.exe >/dev/null 2>&1
run 0 "$@" host game/GAME.exe
has "^Tamrix.dll is not in its imports.$" "^tamrix install would add it.$"
printf 'overlay data' >>game/GAME.exe
run 0 "$@" host game/GAME.exe
has "^Fits: " "^tamrix install refuses it: it carries 12 bytes of data after its last section" \
    "^What works instead: tamrix run game.GAME.exe starts the game with the module loaded and the file unchanged"
cp "$other" game/GAME.exe
run 1 "$@" host game/GAME.exe
has "^Does not fit: it is a DLL" "would write nothing. tamrix install refuses it.$"
fresh "$@"
run 0 "$@" host game/GAME.exe
has "^Tamrix.dll is in its imports" "Tamrix.dll beside it: version 1.163.1.0.$"
for dll in missing other; do
    if [ $dll = missing ]; then rm game/Tamrix.dll; else cp "$other" game/Tamrix.dll; fi
    run 1 "$@" host game/GAME.exe
    has "^But game.Tamrix.dll (is missing|is not Tamrix.dll \(it exports no getVersion.*\)): the game will not start" \
        "^Put it back with: tamrix install game.GAME.exe$" "^or take the module out with: tamrix uninstall game.GAME.exe$"
done

# A folder named Tamrix.dll beside an installed game: host, install and
# status say what it is and what to do, not the system's "access denied".
fresh "$@"
rm game/Tamrix.dll
mkdir game/Tamrix.dll
run 1 "$@" host game/GAME.exe
has "^But game.Tamrix.dll cannot be read \(it is a folder, not a file\): the game will not start" \
    "^Move that folder away, then put it back with: tamrix install game.GAME.exe$"
run 2 "$@" install game/GAME.exe --dll current.dll
has "cannot write game.Tamrix.dll: a folder of that name is in the way: move it away and try again"
lacks "Access denied|Is a directory"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all status checks passed"
