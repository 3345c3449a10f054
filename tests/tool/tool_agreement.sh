#!/bin/sh
# Where the tool must answer as the game does, whatever the system: date
# folder and file names found without regard to case and read the Windows
# way, the listing order the game sees; bad dates and folders, usage errors;
# the degree sign in a pipe. The expected answers are those of tamrix.exe
# and of the real DLL under Wine (tests/win32/dated_names_test.cpp opens the
# same names on the same layout). Run as
#   tool_agreement.sh FIXTURES_DIR [RUNNER] TOOL
# in a run directory of its own; RUNNER is e.g. "wine" for tamrix.exe.
set -u
fixtures=$1
shift
failures=0
. "$(dirname "$0")/output_checks.sh"

# A folder "Date" whose newest copy before the date is spelt Plane.DAT,
# names that sort differently with and without case, a name that is no
# date, one written as a date another way, and a file a Windows name
# cannot be.
rm -rf game && mkdir -p game/Date/170701 game/Date/170801/Sub game/Date/170816 game/Date/170230 \
    game/Date/1917-10-01 game/Date/a game/Date/B game/Date/_c game/Date/zy game/Date/Zz
echo 1 >game/Date/170801/Plane.DAT
echo 2 >game/Date/170701/plane.dat
echo 3 >game/Date/170816/plane.dat
echo x >game/Date/170801/x.dat
echo y >game/Date/170801/Sub/y.dat
echo q >'game/Date/170801/q?.dat'
mkdir game/Date/170801/dir.dat

run 1 "$@" dates game --date 1917-08-15 'data\plane.dat' PLANE.DAT 'x.dat.' 'sub//y.dat' 'Sub./y.dat' \
    'Sub /y.dat' 'nosub/../x.dat' 'Sub/y.dat/' 'q?.dat' dir.dat
has "^ +1 +170230 +no calendar date \(February 1917 has 28 days\)" "^ +2 +170701 *$" "^ +3 +170801 *$" \
    "^ +4 +170816 +the walk stops here" "^ +5 +1917-10-01 +not six digits.*; for 1917-10-01 name it 171001" \
    "^ +6 +a " "^ +7 +B .* out of order" "^ +8 +zy " "^ +9 +Zz .* out of order" "^ +10 +_c "
# What the host gets (the native tool adds where the file is on disk).
has '^  data\\plane.dat +date\\170801\\plane.dat( |$)' '^  PLANE.DAT +date\\170801\\PLANE.DAT( |$)' \
    '^  x.dat. +date\\170801\\x.dat.( |$)' '^  sub//y.dat +date\\170801\\sub//y.dat( |$)' \
    '^  Sub./y.dat +date\\170801\\Sub./y.dat( |$)' '^  Sub /y.dat +its own file' \
    '^  nosub/../x.dat +date\\170801\\nosub/../x.dat( |$)' '^  Sub/y.dat/ +its own file' \
    '^  q\?.dat +its own file' '^  dir.dat +its own file: date\\170801\\dir.dat is a folder'
case "$*" in
*.exe) ;;
*) has '^  data\\plane.dat +date\\170801\\plane.dat +\(the file Date/170801/Plane.DAT\)$' ;;
esac

# Every file of every date directory: one line for a name in any case, none
# for a name the game cannot ask for.
run 1 "$@" dates game
has '^  plane.dat +date\\170816\\plane.dat$' '^  x.dat +date\\170801\\x.dat$'
lacks 'Plane.DAT +date'
lacks 'q\?.dat'

# Bad folders and dates: a message and exit 2.
run 2 "$@" dates game/Date/170801/x.dat
has "x.dat is a file; give the simulator's folder"
run 2 "$@" dates game/none
has "no folder game/none$"
lacks "FOLDER comes first"
# A file the host opens given first: the folder it meant comes first.
run 2 "$@" dates --date 1918-09-15 'data\plane.dat' pilots.txt
has "no folder data.plane.dat$" \
    "^tamrix dates: data.plane.dat looks like a file the host opens; FOLDER comes first, the files after it: tamrix dates \. --date 1918-09-15 '?data\\\\plane.dat'? pilots.txt$"
run 2 "$@" dates game/Date/170801/x.dat
has "FOLDER comes first, the files after it: tamrix dates \. game/Date/170801/x.dat$"
mkdir -p plain && : >plain/date
run 1 "$@" dates plain
has "date is a file, not a folder: nothing is routed"
for case in '1918-02-30|no calendar date: February 1918 has 28 days' \
            '1900-02-29|no calendar date: February 1900 has 28 days' \
            '18-07-01|18-07-01 is not YYYY-MM-DD \(1918-07-01\?\): the year in four digits, then the month and the day in one or two' \
            '1918-07-01x|not YYYY-MM-DD: the year in four digits' \
            '1899-12-31|1899-12-31 routes nothing' \
            '1918-00-10|there is no month 0'; do
    run 2 "$@" dates game --date "${case%%|*}"
    has "^tamrix dates: --date ${case%%|*} " "${case#*|}" "the module routes by the campaign dates of 1900-01-01 to 1999-12-31" \
        "^tamrix dates --help shows its usage\.$"
done
run 1 "$@" dates game/Date --date 1916-2-29 x.dat
has "campaign date 1916-02-29, date string 160229"

# Usage errors: exit 2, what is wrong on one line and where the usage is,
# not the usage itself.
for case in 'chek|^tamrix: unknown command "chek" \(did you mean check\?\)$|^tamrix --help lists the commands\.$' \
            'dtaes|^tamrix: unknown command "dtaes" \(did you mean dates\?\)$|^tamrix --help lists the commands\.$' \
            '--bogus check|^tamrix: unknown option --bogus$|^tamrix --help lists the commands\.$' \
            'fly --seed abc|^tamrix fly: --seed takes a whole number 0..4294967295, not abc$|^tamrix fly --help shows its usage\.$' \
            'fly --seed -1|^tamrix fly: --seed takes a whole number 0..4294967295, not -1$|^tamrix fly --help shows its usage\.$' \
            'fly --seed 4294967296|^tamrix fly: --seed takes a whole number 0..4294967295, not 4294967296$|^tamrix fly --help shows its usage\.$' \
            'fly --runs 1e3|^tamrix fly: --runs takes 1..100000 sorties, not 1e3$|^tamrix fly --help shows its usage\.$' \
            'fly --seed|^tamrix fly: --seed needs a value$|^tamrix fly --help shows its usage\.$' \
            'fly --nope|^tamrix fly: unknown option --nope$|^tamrix fly --help shows its usage\.$' \
            'check a.ini b.ini|^tamrix check: one argument too many: b.ini$|^tamrix check --help shows its usage\.$' \
            'check a.ini b.ini c.ini|^tamrix check: arguments too many: b.ini c.ini$|^tamrix check --help shows its usage\.$' \
            'dates --date|^tamrix dates: --date needs a value$|^tamrix dates --help shows its usage\.$' \
            'run|^tamrix run: GAME.exe is required$|^tamrix run --help shows its usage\.$'; do
    words=${case%%|*}
    rest=${case#*|}
    run 2 "$@" $words
    has "${rest%%|*}" "${rest#*|}"
    [ "$(wc -l <out.txt)" -eq 2 ] || { echo "FAIL: tamrix $words printed more than its two lines"; failures=$((failures + 1)); }
    # Not the option library's own wording.
    lacks "Could not convert|not expected|required \(|Should be"
done
# With no command at all, the commands are the usage.
run 2 "$@"
has "^tamrix: name a command$" "^Usage: tamrix \[OPTIONS\] SUBCOMMAND"
run 0 "$@" --version
has "^tamrix [0-9.]+ \(module version [0-9]+\)$"

# The info line's degree sign reaches a pipe as UTF-8.
run 0 "$@" fly --ini "$fixtures/type1.ini" --profile "$fixtures/level.csv" --seed 1
has "info line: .*T: -3 \(°C\), P: 602 \(mmHg\)"

[ "$failures" -eq 0 ] && echo "all agreement tests passed"
[ "$failures" -eq 0 ]
