#!/bin/sh
# tamrix.exe double-clicked in a game folder: a console of its own (here a
# terminal of its own under Wine), status for its folder, then the one step
# that fits, asked first: install, the update, uninstall, or why none fits;
# and a wait for a key. Run as
#   double_click_end_to_end.sh STAND_IN_GAME TAMRIX_DLL TAMRIX_EXE
# in a run directory of its own, with the Wine environment set. Skipped
# (77) where no pseudo-terminal can be made.
set -u
script -qec true /dev/null >/dev/null 2>&1 || { echo "no pseudo-terminal here"; exit 77; }
stand_in=$1
dll=$2
exe=$3
failures=0
. "$(dirname "$0")/../output_checks.sh"
. "$(dirname "$0")/dll_copies.sh"
rm -rf work
mkdir work
cd work || exit 1
# Named so that no folder here holds an executable but the game folders.
cp "$stand_in" original.game
cp "$dll" current.dll
dll_copies current.dll  # older.dll: version 1.162, newer.dll 1.164, previous.dll 1.163.0.0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The terminal's output without escape sequences, line ends and spaces
# (Wine's console wraps long lines), as one line.
screen() { sed -e 's/\x1b\[[0-9;?]*[a-zA-Z]//g' -e 's/\x1b\][^\x07]*\x07//g' out.raw 2>/dev/null | tr -d '\r\n '; }

# wait_for PATTERN: until the terminal shows it (at most a minute).
wait_for() {
    tries=0
    until screen | grep -q -- "$1"; do
        [ $tries -lt 600 ] || return 1
        sleep 0.1
        tries=$((tries + 1))
    done
}

# double_click FOLDER [KEY]: starts FOLDER/tamrix.exe with no arguments on a
# terminal of its own; KEY answers its question once the question shows,
# and a key goes once it asks for one to close the window (not before: a
# key already waiting would end it before the console has drawn its last
# lines). The terminal is wide enough that no line wraps: Wine's console
# redraws a wrapped line in pieces that the capture cannot put back in
# order. What it showed is in out.txt.
double_click() {
    rm -f out.raw
    (if [ $# -gt 1 ]; then wait_for '\[[Yy]/[Nn]\]' && printf "$2"; fi
     wait_for 'Pressakeytoclosethiswindow\.'
     for i in $(seq 30); do printf x; sleep 1; done) |
        timeout 120 script -qec "stty cols 400 rows 60; wine '$1/tamrix.exe'" /dev/null >out.raw 2>&1
    screen >out.txt
    has "Pressakeytoclosethiswindow\."
}

# folder NAME: a game folder as a player unpacks the zip into it.
folder() {
    rm -rf "$1"
    mkdir -p "$1"
    cp original.game "$1/GAME.exe"
    cp "$exe" "$1/tamrix.exe"
    cp current.dll "$1/Tamrix.dll"
}

# Not installed, one executable fits: install, yes by default.
folder game
double_click "$PWD/game" '\r'
has "Game:.*GAME.exe" "InstallTamrixintoGAME.exe\?\[Y/n\]y" "tamrixinstall:.*GAME.exenowloadsTamrix.dll"
cmp -s game/GAME.exe.tamrix-backup original.game || fail "the double click did not install"

# Installed and current: uninstall, no by default.
cp game/GAME.exe installed.copy
double_click "$PWD/game" '\r'
has "TamrixisinstalledinGAME.exe,withtheTamrix.dllofthistool\.Uninstall\?\[y/N\]n"
lacks "tamrixuninstall:"
cmp -s game/GAME.exe installed.copy || fail "answered no, the double click changed GAME.exe"
double_click "$PWD/game" y
has "Uninstall\?\[y/N\]y" "tamrixuninstall:.*GAME.exeistheoriginalagain"
cmp -s game/GAME.exe original.game || fail "the double click did not uninstall"

# Installed with an older Tamrix.dll, the zip unpacked into a folder of its
# own in the game folder: the update, by install with the DLL beside the tool.
folder game
cp older.dll game/Tamrix.dll
wine "$exe" install game/GAME.exe --dll older.dll >/dev/null 2>&1 || fail "the fixture did not install"
mkdir game/Tamrix
mv game/tamrix.exe game/Tamrix/
cp current.dll game/Tamrix/Tamrix.dll
double_click "$PWD/game/Tamrix" '\r'
has "version1\.162\.1\.0,olderthanthistool's1\.163\.1\.0" \
    "UpdatetheTamrix.dllbesideGAME.exefromversion1\.162\.1\.0totheonebesidetamrix.exe,version1\.163\.1\.0\?\[Y/n\]y" \
    "tamrixinstall:"
has "tamrixinstall:alreadyinstalled:.*updated.*Tamrix.dllfromversion1\.162\.1\.0toversion1\.163\.1\.0"
cmp -s game/Tamrix.dll current.dll || fail "the double click did not update Tamrix.dll"
cmp -s game/Tamrix.dll.1.162.1.0.tamrix-backup older.dll || fail "the update did not keep the Tamrix.dll it replaced"

# The previous release's Tamrix.dll, 1.163.0.0, is older: the update is offered.
cp previous.dll game/Tamrix.dll
double_click "$PWD/game/Tamrix" n
has "UpdatetheTamrix.dllbesideGAME.exefromversion1\.163totheonebesidetamrix.exe,version1\.163\.1\.0\?\[Y/n\]n"
cmp -s game/Tamrix.dll previous.dll || fail "answered no, the double click changed Tamrix.dll"

# A newer Tamrix.dll beside the game: no update is offered, nothing replaced.
cp newer.dll game/Tamrix.dll
double_click "$PWD/game/Tamrix" '\r'
has "version1\.164\.1\.0,newerthanthistool's1\.163\.1\.0" \
    "withaTamrix.dllofversion1\.164\.1\.0;theonebesidetamrix.exe,version1\.163\.1\.0,isnotnewer" \
    "Uninstall\?\[y/N\]n"
lacks "Update"
cmp -s game/Tamrix.dll newer.dll || fail "the double click replaced a newer Tamrix.dll"

# Installed, nothing wrong, a newer Tamrix.dll beside the tool: the offer
# to update does not follow "All is well."
folder game
wine "$exe" install game/GAME.exe --dll current.dll >/dev/null 2>&1 || fail "the fixture did not install"
mkdir game/Tamrix
mv game/tamrix.exe game/Tamrix/
cp newer.dll game/Tamrix/Tamrix.dll
double_click "$PWD/game/Tamrix" n
has "Nothingtolookat,buttheTamrix.dllbesidetamrixisanotherthanthegame's\(above\)\." \
    "UpdatetheTamrix.dllbesideGAME.exefromversion1\.163\.1\.0totheonebesidetamrix.exe,version1\.164\.1\.0\?\[Y/n\]n"
lacks "Alliswell"

# The same with another Tamrix.dll of the same version beside the tool: not
# newer, so no update is offered, and still no "All is well."
{ cat current.dll; printf 'rebuilt'; } >game/Tamrix/Tamrix.dll
double_click "$PWD/game/Tamrix" n
has "theonebesidetamrix.exe,version1\.163\.1\.0,isnotnewer" "Uninstall\?\[y/N\]n"
lacks "Alliswell" "Update"

# In a folder of a name outside ASCII, installed, the zip in its Tamrix
# folder: every file is found there, and the step offered is uninstall.
folder "Spiele Ü"
wine "$exe" install "Spiele Ü/GAME.exe" --dll current.dll >/dev/null 2>&1 || fail "the fixture did not install"
mkdir "Spiele Ü/Tamrix"
mv "Spiele Ü/tamrix.exe" "Spiele Ü/Tamrix/"
cp current.dll "Spiele Ü/Tamrix/Tamrix.dll"
double_click "$PWD/Spiele Ü/Tamrix" 'n'
has "Game:.*SpieleÜ.GAME.exe" "Tamrix.dll:.*SpieleÜ.Tamrix.dllversion1\.163\.1\.0,thistool's" \
    "Tamrix.ini:.*SpieleÜ.Tamrix.initamrixcheckgivesnowarnings" \
    "TamrixisinstalledinGAME.exe,withtheTamrix.dllofthistool\.Uninstall\?\[y/N\]n"
lacks "missing"

# Nothing fits: why, and what to do; where install refuses, tamrix run.
rm -rf none
mkdir none
cp "$exe" none/tamrix.exe
double_click "$PWD/none"
has "Nothingtoinstall:noexecutableinthisfolderisthehostbuildthemodulefits\.Unpackthezipintothegame'sfolder"
lacks "\[[Yy]/[Nn]\]"
# Two games, the zip in a subfolder: a command for each, with full paths
# quoted for cmd and one kind of separator, that works in any folder.
folder "my game"
cp original.game "my game/Copy.exe"
mkdir "my game/Tamrix"
mv "my game/tamrix.exe" "my game/Tamrix/"
cp current.dll "my game/Tamrix/Tamrix.dll"
double_click "$PWD/my game/Tamrix"
has "Nothingtoinstall:morethanoneexecutableherefits\.Openacommandpromptandrun,fortheoneyouplay:"
lacks "\[[Yy]/[Nn]\]"
tool_path=$(winepath -w "my game/Tamrix/tamrix.exe" 2>/dev/null)
for name in GAME Copy; do
    command="\"$tool_path\" install \"$(winepath -w "my game/$name.exe" 2>/dev/null)\""
    grep -qF -- "$(printf '%s' "$command" | tr -d ' ')" out.txt || fail "no command for $name.exe in what it showed"
    case $command in */*) fail "two kinds of separator in the command for $name.exe" ;; esac
done
# Typed into cmd in another folder (a batch file holds the line as typed:
# Wine's command line would escape its quotes).
printf '%s\r\n' "$command" >typed.bat
typed=$(winepath -w typed.bat 2>/dev/null)
(cd / && wine cmd /c "$typed" >/dev/null 2>&1) || fail "the command shown for Copy.exe failed in another folder"
cmp -s "my game/Copy.exe.tamrix-backup" original.game || fail "the command shown did not install Copy.exe"
# One of them installed, and a third given the import by hand (msvcrt.dll's
# import made Tamrix.dll's): each says whether it is installed and starts,
# with the step that fits it; the one that will not start is marked.
cp original.game "my game/Third.exe"
printf Tamrix.dll | dd of="my game/Third.exe" bs=1 conv=notrunc 2>/dev/null \
    seek="$(LC_ALL=C grep -obUa msvcrt.dll original.game | head -n1 | cut -d: -f1)"
double_click "$PWD/my game/Tamrix"
has "Third.exeimportsTamrix.dll,puttherebyanothertool;tamrixleavesitalone" \
    "Copy.exe:fits;installed\(bytamrixinstall\);itstartswiththeTamrix.dllbesideit" \
    "GAME.exe:fits;notinstalled" "Nothingdone:morethanoneexecutableherefits" \
    "Copy.exeisinstalled;totakethemoduleout:\"[^\"]*tamrix.exe\"uninstall\"[^\"]*Copy.exe\"" \
    "GAME.exeisnotinstalled;toinstallit:\"[^\"]*tamrix.exe\"install\"[^\"]*GAME.exe\""
rm "my game/Tamrix.dll"
double_click "$PWD/my game/Tamrix"
has "!Copy.exe:fits;installed\(bytamrixinstall\),butitwillnotstart:.*Tamrix.dllismissing" \
    "Copy.exeisinstalledbutwillnotstart;toputthemoduleback:\"[^\"]*tamrix.exe\"install\"[^\"]*Copy.exe\""
lacks "\[[Yy]/[Nn]\]"
folder game
printf 'overlay data' >>game/GAME.exe
cp game/GAME.exe overlay.exe.copy
double_click "$PWD/game"
has "InstallrefusesGAME.exe:itcarries12bytesofdataafteritslastsection" \
    "Startthegamewiththemodulebytamrixruninstead:makeashortcutto\".*tamrix.exe\"run\".*GAME.exe\""
lacks "\[[Yy]/[Nn]\]"
cmp -s game/GAME.exe overlay.exe.copy || fail "the double click changed a file install refuses"

# Started from a console (here cmd's, which it shares): the help, as on
# any command line, and no wait.
rm -f out.raw
timeout 120 script -qec "wine cmd /c '$PWD/game/tamrix.exe'" /dev/null </dev/null >out.raw 2>&1
screen >out.txt
has "Usage:tamrix"
lacks "Pressakey"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all double-click checks passed"
