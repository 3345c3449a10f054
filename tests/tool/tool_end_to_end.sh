#!/bin/sh
# End-to-end tests of the tamrix tool on small fixtures: output, exit
# status, malformed and missing files. Run as
#   tool_end_to_end.sh FIXTURES_DIR SAMPLE_INI [RUNNER] TOOL
# in a run directory of its own; RUNNER is e.g. "wine" for tamrix.exe.
set -u
fixtures=$1
sample=$2
shift 2
failures=0
cp "$fixtures"/* .
cp "$sample" sample.ini

. "$(dirname "$0")/output_checks.sh"

# --help on every command.
for command in "" check fly dates; do
    run 0 "$@" $command --help
    has "Usage|usage|USAGE" "--help"
done

# check: every key at its default, spelt in other cases, is clean.
run 0 "$@" check defaults.ini
has "No warnings" "^ +Type +0 +file " "^ +Chances +20 +file " "^ +Pressure +760 +file "
has "sea level +15.0 deg C, 101324.7266 Pa, density 0.0023765" "damage chance +0.20"
has "^  the levers reset when your aircraft is created$" "^  campaign-dated files from date.YYMMDD \(DateDir\)$" \
    "^  the max-power key$" "^  wind +0.0000 ft/s along the host's x axis, 0.0000 ft/s along its y axis$"
lacks "your rearm time"
# In a player's words, not the model's.
lacks "bodyX|bodyY|install[A-Z]|setDefault"

# The sample Tamrix.ini of dist/ sets every key to its default and is clean.
run 0 "$@" check sample.ini
has "No warnings"
for pair in Info:1 NoLandFM:1 DateDir:1 ExtraSQs:1 FrontGuns:1 Unjam:1 Tamrix:1 TamrixDT:10 Velocity:0 Angle:0 \
            Type:0 A:60 B:25 Damage:1 Chances:20 Temperature:15 Pressure:760; do
    has "^ +${pair%%:*} +${pair#*:} +file "
done

# An empty file: every value the default, nothing to warn of.
: >empty.ini
run 0 "$@" check empty.ini
has "No warnings" "rearm time +the host's own"
for pair in Info:1 NoLandFM:1 DateDir:1 ExtraSQs:1 FrontGuns:1 Unjam:1 Tamrix:1 TamrixDT:10 Velocity:0 Angle:0 \
            Type:0 A:60 B:25 Damage:1 Chances:20 Temperature:15 Pressure:760; do
    has "^ +${pair%%:*} +${pair#*:} +default "
done

# Values the module clamps, ignores or reads surprisingly.
run 1 "$@" check warnings.ini
has "Chances = 250 is outside 1..100: the module takes 100" \
    "Type = 9 is above 5" \
    "TamrixDT = -1 is negative: it is read as the unsigned 4294967295" \
    "Pressure = -5 is negative" \
    "Engine A = -1 is negative" \
    "Velocity = -5 is negative: no wind blows" \
    "unknown key Chanses" "unknown section \[Weather\]" \
    "Unjam = \"off\" is not a whole number.*here 0" \
    "rearm time +4294967296 s" "^ +Unjam +0 +file .*: off"
lacks "gun jams clear by chance"
has "^  your rearm time \(TamrixDT\)$"
lacks "bodyX|bodyY|install[A-Z]|setDefault"

# Sea-level values that fall back, and Chances unread while wear is off.
run 1 "$@" check fallback.ini
has "Temperature = -300 .* falls back to 15" "Pressure = 0 .* falls back to 760" \
    "Chances is not read while Damage is 0" "^ +Chances +- +not read" "damage chance +0.00 \(engine wear off\)"

# Lines the reader passes over; the first section of a name counts.
run 1 "$@" check malformed.ini
has "line 1: Type stands before any section" "line 4: no '='" "line 5: second section \[Engine\]" \
    "^ +Type +3 +file "

# A file that is not there: Tamrix.ini, which the module runs without, and
# a file of another name, which the module never reads.
run 2 "$@" check no-such.ini
has "^tamrix check: there is no no-such.ini; the module reads no file of that name, only Tamrix.ini in the game's folder$"
lacks "every default"
mkdir -p nowhere
run 2 "$@" check nowhere/tamrix.ini
has "^tamrix check: there is no nowhere.tamrix.ini; without it the module runs on every default$"
# None named and none here: the defaults, but the player hears of it.
run 1 "$@" check
has "^No Tamrix.ini here: the module runs on every default" "^ +Type +0 +default " \
    "warning: there is no Tamrix.ini in this folder"

# fly: a type 1 engine held at 10000 feet with the sea-level mixture
# settles near 72.82 percent, the mixture error near 0.62.
run 0 "$@" fly --ini type1.ini --profile level.csv --csv level-out.csv --seed 1
tr -d '\r' <level-out.csv >out.txt
has "^settings,time_s,altitude_ft," "^type1.ini,20,10000.0,100.00,10.000,4.500,0.6196,72.8[12][0-9],0.000,-3.29,601.5[0-9],0,"

# Two settings files over the built-in sortie, the same seed twice, and the plot.
run 0 "$@" fly --ini type4.ini --vs type1.ini --seed 42 --csv a.csv --svg a.svg
has "against type1.ini, seed 42" "MAX POWER"
run 0 "$@" fly --ini type4.ini --vs type1.ini --seed 42 --csv b.csv
if ! cmp -s a.csv b.csv; then echo "FAIL: one seed gave two different flights"; failures=$((failures + 1)); fi
cat a.svg >out.txt
has "^<svg " "Engine output \(%\)" "Outside temperature" "host time \(s\)" "type4.ini \(engine type 4\)" \
    "stroke-dasharray=\"8,5\" points="
tr -d '\r' <a.csv >out.txt
has "^type4.ini,660," "^type1.ini,660,"

# Faulty profiles and settings files.
run 2 "$@" fly --profile backwards.csv
has "line 4: the times must not go back"
run 2 "$@" fly --profile badevent.csv
has "line 3: unknown event \"spin\""
printf 'time_s,altitude_ft\n0,0\n86401,0\n' >too-long.csv
run 2 "$@" fly --profile too-long.csv
has "line 3: a profile lasts at most 86400 s"
run 2 "$@" fly --profile no-such.csv
has "cannot read the profile no-such.csv"
mkdir -p folder.csv
run 2 "$@" fly --profile folder.csv
has "folder.csv is a folder, not a profile"
run 2 "$@" fly --svg folder.csv
has "cannot write folder.csv: it is a folder"
lacks "^Flying"
# Into a folder that is not there: refused before the flight, with the reason.
for output in --csv --svg; do
    run 2 "$@" fly $output no-such-folder/out.x
    has "^tamrix fly: cannot write no-such-folder/out.x: there is no folder no-such-folder$"
    lacks "^Flying"
done
printf 'time_s\0\001\002\n0\n' >binary.csv
run 2 "$@" fly --profile binary.csv
has "binary.csv is not a text file"
run 2 "$@" fly --ini no-such.ini
has "there is no no-such.ini"
run 0 "$@" fly --show-profile
has "^time_s,altitude_ft,throttle_axis,events$" "^0,0,0,create$"

# dates: a host folder with date directories, a file among them, a name that
# is not a date, one too long to be used, and one later than the date.
rm -rf host empty-host many
mkdir -p host/date/180101 host/date/180601 host/date/1807 host/date/180801 empty-host/date many/date
echo old >host/date/180101/x.dat
echo new >host/date/180601/x.dat
echo y >host/date/180101/y.dat
echo later >host/date/180801/x.dat
: >host/date/readme.txt
long=$(printf 'd%.0s' $(seq 1 255))
mkdir "host/date/$long" host/date/1918-04-01-spring-offensive
run 1 "$@" dates host
has "date string 180701" "^ +1 +180101 *$" "^ +2 +180601 *$" "^ +3 +1807 .*not six digits" \
    "^ +4 +180801 .*the walk stops here" "readme.txt +not a directory: skipped" "^ +ddd+\.\.\.$" \
    "^ +name too long to be used: left out$" "^ +x.dat +date.180601.x.dat$" "^ +y.dat +date.180101.y.dat$" \
    "^ +5 +1918-04-01-spring-offensive +not six digits"
# Long names keep the columns: every note of the listing, and every copy the
# host gets, starts in one column, below a name too long for it as well.
columns() {
    awk -v from="$1" -v lead="$2" '
        index($0, from) == 1 { on = 1; next }
        on && NF == 0 { on = 0 }
        on {
            line = $0; sub(/^  +[0-9]+  /, "        ", line)
            if (match(line, "^" lead "[^ ]+  +")) col = RLENGTH + 1
            else if (match(line, "^" lead " +")) col = RLENGTH + 1
            else next
            if (seen && col != first) bad = 1
            if (!seen) { first = col; seen = 1 }
        }
        END { exit bad || !seen }' out.txt || { echo "FAIL: the columns after \"$1\" do not hold"; failures=$((failures + 1)); }
}
columns "Date directories" "        "
run 1 "$@" dates host x.dat 'data\a-rather-long-name-of-a-file.dat' 'data\a-name-longer-than-any-column-should-be.dat'
columns "On 1918-07-01" "  "
has "^  data.a-name-longer-than-any-column-should-be.dat$" "^ +its own file \(no dated copy on this date\)$"

run 1 "$@" dates host --date 1918-08-15 'data\x.dat' data/x.dat
has "^ +data.x.dat +date.180801.x.dat$" "^ +data/x.dat +its own file" "'/' is part of the file name"
run 1 "$@" dates host --date 1917-12-31 x.dat
has "^ +x.dat +its own file"
run 2 "$@" dates host --date 2000-01-01 x.dat
has "2000-01-01 routes nothing: the module routes by the campaign dates of 1900-01-01 to 1999-12-31 only"

run 0 "$@" dates empty-host x.dat
has "no date directories: nothing is routed" "^ +x.dat +its own file"
run 2 "$@" dates no-such-host
has "no folder no-such-host$"
run 2 "$@" dates host --date 1918-13-01
has "no calendar date: there is no month 13"

# The module keeps the first 1024 directories the listing gives.
for i in $(seq 100000 101029); do mkdir "many/date/$i"; done
run 1 "$@" dates many
has "^ +1024 +101023 *$" "101024 +beyond the 1024 directories the module keeps: left out" \
    "101029 +beyond the 1024"
rm -rf many

[ "$failures" -eq 0 ] && echo "all tool tests passed"
[ "$failures" -eq 0 ]
