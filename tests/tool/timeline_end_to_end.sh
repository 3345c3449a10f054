#!/bin/sh
# tamrix dates --timeline on a small campaign (CAMPAIGN_DIR: its own files,
# date directories and a Tamrix.log with route: lines): the ranges, the copies
# it flags, the log's checks, day-by-day agreement with dates --date, logs
# refused, the chart rendered and compared with the text. Run as
#   timeline_end_to_end.sh CAMPAIGN_DIR [RUNNER] TOOL
# in a run directory of its own; RUNNER is e.g. "wine" for tamrix.exe.
set -u
campaign=$1
shift
failures=0
. "$(dirname "$0")/output_checks.sh"
. "$(dirname "$0")/timeline_days.sh"
rm -rf campaign clean big twice folders family weeks c61 example ./*.svg ./*.png ./*.log
cp -R "$campaign" campaign

# Every case of the campaign: ranges, a folder, a name that is no date, two
# identical copies, a misnamed copy, a name replacing two folders' files.
run 1 "$@" dates --timeline campaign --svg chart.svg
has '^Which copy the host gets from campaign.date, day by day from 1918-05-31 to 1918-07-10 ' \
    '^  plane.dat: its own file until 1918-05-31; date.180601 1918-06-01 to 1918-06-14; date.180615 1918-06-15 to 1918-06-30; date.180701 from 1918-07-01$' \
    '^  readme.txt: its own file until 1918-06-14; date.180615 from 1918-06-15$' \
    '^  map.dat: its own file on every day \(date.180710.map.dat is a folder, which the host cannot open, from 1918-07-10\)$' \
    '^  date.180710.map.dat: a folder, which the host cannot open' \
    '^  date.18O715.plane.dat: its directory.s name compares later than every day \(not six digits' \
    '^  date.180701.plane.dat: the same bytes as date.180615.plane.dat, which it replaces from 1918-07-01$' \
    '^  date.180605.weather.txt: the same bytes as the game.s own data.weather.txt, which it replaces from 1918-06-05$' \
    '^The game asked for 7 files in campaign.Tamrix.log\.$' \
    '^  date.180605.planes.dat: the game never asked for planes.dat; nearest it asked for: data.plane.dat$' \
    '^  readme.txt replaces data.readme.txt and sounds.readme.txt$' \
    '^Files the game asked for that have no dated copy \(what the campaign could date\):$' '^  data.pilots.txt$'
lacks '^  data.\*\.dat$'
lacks 'date.180601.plane.dat: the same bytes'
cp out.txt timeline.txt

# The campaign maker's guide quotes this output: each line it shows is a
# line of it.
guide="$(dirname "$0")/../../docs/campaign-makers-guide.md"
# quoted COMMAND OUTPUT: each line of the guide's example after "$ COMMAND"
# is a line of OUTPUT ("  ..." stands for lines left out, "..." in a line
# for the rest of it); the example is there.
quoted() {
    awk -v command="\$ $1" '$0 == command { on = 1; next } on && /^```$/ { exit } on' "$guide" >quoted.txt
    [ -s quoted.txt ] || { echo "FAIL: no example of $1 in $guide"; failures=$((failures + 1)); }
    while IFS= read -r line; do
        [ "$line" = "  ..." ] && continue
        case $line in
            *...*) grep -q -F -- "${line%%...*}" "$2" ;;
            *) grep -q -x -F -- "$line" "$2" ;;
        esac || {
            printf 'FAIL: the guide quotes a line of %s the tool does not print: %s\n' "$1" "$line"
            failures=$((failures + 1))
        }
    done <quoted.txt
}
quoted 'tamrix dates --timeline tests/tool/campaign --svg timeline.svg' timeline.txt

# Day by day, the ranges agree with dates --date for every day of the span.
every_day campaign 1918-05-31 1918-07-10 timeline.txt "$@"
[ "$(echo "$names" | wc -l)" -eq 5 ] || { echo "FAIL: the ranges of five names, got: $names"; failures=$((failures + 1)); }
[ "$days" -eq 41 ] || { echo "FAIL: the span walked $days days"; failures=$((failures + 1)); }

# A span of its own: ranges cut to it, with their days.
run 1 "$@" dates --timeline campaign --from 1918-06-10 --to 1918-06-20
has '^  plane.dat: date.180601 1918-06-10 to 1918-06-14; date.180615 1918-06-15 to 1918-06-20$' \
    '^  map.dat: its own file 1918-06-10 to 1918-06-20$'
run 1 "$@" dates --timeline campaign --from 1918-06-20 --to 1918-06-20
has '^  plane.dat: date.180615 on 1918-06-20$' '^Copies no day reaches \([0-9]+, of 1918-05-31 to 1918-07-10\):$'
# Copies outside a span given are not flagged for it.
lacks 'date.180601.plane.dat: '
lacks 'date.180701.plane.dat: its directory'

# The log named elsewhere, one without requests, none at all.
mv campaign/Tamrix.log elsewhere.log
run 1 "$@" dates --timeline campaign --log elsewhere.log
has '^The game asked for 7 files in elsewhere.log\.$' '^  readme.txt replaces data.readme.txt and sounds.readme.txt$'
run 1 "$@" dates --timeline campaign
has '^No Tamrix.log in campaign: with \[System\] Log=2 the game logs the files it asks for'
lacks 'never asked for'
lacks 'replaces data'
printf 'Tamrix 1.163 start-up\r\nhost: fits\r\n' >quiet.log
run 1 "$@" dates --timeline campaign --log quiet.log
has '^quiet.log holds no route: lines'

# A clean campaign: nothing flagged.
mkdir -p clean/date/180601 clean/data
echo new >clean/date/180601/plane.dat
echo old >clean/data/plane.dat
printf 'route: 1918-07-01 open data\\plane.dat -> date\\180601\\plane.dat\r\n' >clean/tamrix.LOG
run 0 "$@" dates --timeline clean
has '^  plane.dat: its own file until 1918-05-31; date.180601 from 1918-06-01$' '^The game asked for 1 file ' \
    '^Nothing flagged\.$'

# Two folders of a name and then a copy: the merged range of its own file
# keeps each folder's note with its days, the first's too. The summary
# counts the directories listed (one the module skips for its name among
# them) apart from those in the module's table, and no file among them. A
# request the log says was not there on every try, and still is not, is a
# missing file of the game (or a name no file can have), not one the
# campaign could date; a name with a double quote and a comma is one field
# of the CSV.
rm -rf folders
mkdir -p folders/data folders/date/180601/x.dat folders/date/180615/x.dat folders/date/180701 folders/date/.old
echo x >folders/data/x.dat; echo there >folders/data/there.dat; echo new >folders/date/180701/x.dat
echo notes >folders/date/notes.txt; echo old >folders/date/.old/x.dat
printf '%s\r\n' 'route: 1918-07-01 open data\x.dat -> date\180701\x.dat' \
    'route: 1918-07-01 open data\nosuch.dat -> file not found (2)' \
    'route: 1918-07-01 open sub\gone.dat -> path not found (3)' \
    'route: 1918-07-01 open data\there.dat -> file not found (2)' \
    'route: 1918-07-01 open data\found.dat -> file not found (2)' \
    'route: 1918-07-02 open data\found.dat -> its own file' \
    'route: 1918-07-01 open data\say "hi", pilot.txt -> invalid name (123)' >folders/Tamrix.log
run 1 "$@" dates --timeline folders --csv folders.csv
has '^  date directories: 4 read, 3 in the module.s table$' \
    '^  files: 1 with a dated copy, 1 of them change over the span$' \
    '^  x.dat: its own file until 1918-06-30 \(date.180601.x.dat is a folder, which the host cannot open, 1918-06-01 to 1918-06-14\) \(date.180615.x.dat is a folder, which the host cannot open, 1918-06-15 to 1918-06-30\); date.180701 from 1918-07-01$' \
    '^  files the game asked for that are not there: 3 \(data.nosuch.dat, sub.gone.dat and data.say "hi", pilot.txt\)$' \
    '^Files the game asked for that are not there \(3\):$' \
    '^  data.nosuch.dat: the game.s own file is missing \(the log: file not found \(2\)\)$' \
    '^  sub.gone.dat: the game.s own file is missing \(the log: path not found \(3\)\)$' \
    '^  data.say "hi", pilot.txt: no file can have this name \(the log: invalid name \(123\)\)$' \
    '^  left out of the module.s table: .old \(it is skipped by the module: its name begins with .\..\)$' \
    '^  date..old.x.dat: its directory is skipped by the module: its name begins with' \
    '^  data.there.dat$' '^  data.found.dat$'
lacks '^  data.nosuch.dat$'
lacks 'named otherwise than as a date: .old'
lacks 'data.found.dat: '
# From the first folder's day, the merged range begins with that folder's note.
run 1 "$@" dates --timeline folders --from 1918-06-01 --to 1918-07-05
has '^  x.dat: its own file 1918-06-01 to 1918-06-30 \(date.180601.x.dat is a folder, which the host cannot open, 1918-06-01 to 1918-06-14\) \(date.180615.x.dat is a folder, which the host cannot open, 1918-06-15 to 1918-06-30\); date.180701 1918-07-01 to 1918-07-05$'
tr -d '\r' <folders.csv >csv.txt
for row in 'not there,"data\say ""hi"", pilot.txt",,,,no file can have this name (the log: invalid name (123))' \
           "not there,data\\nosuch.dat,,,,the game's own file is missing (the log: file not found (2))" \
           'range,x.dat,1918-06-01,1918-06-14,its own file,"date\180601\x.dat is a folder, which the host cannot open"'; do
    grep -qxF -- "$row" csv.txt || { printf 'FAIL: no row %s in the CSV\n' "$row"; failures=$((failures + 1)); }
done

# Numbered families: every name is an edit or two from another, and none of
# them is a misspelling: not plane33.dat, a file of the game's own; not
# squad07.ini or plane3.dat, which differ from a name asked for only in
# their digits; not plnae02.dat where plane02.dat has a copy beside it. In
# a directory without plane02.dat, plnae02.dat is one.
rm -rf family
mkdir -p family/data family/date/170106 family/date/170201
for name in plane01.dat plane02.dat plane03.dat plane33.dat squad01.ini; do echo "own $name" >"family/data/$name"; done
for name in plane01.dat plane02.dat plane33.dat squad07.ini plane3.dat plnae02.dat; do
    echo "170106 $name" >"family/date/170106/$name"
done
for name in plane01.dat plnae02.dat; do echo "170201 $name" >"family/date/170201/$name"; done
for name in plane01.dat plane02.dat plane03.dat squad01.ini; do
    printf 'route: 1917-03-01 open data\\%s -> its own file\r\n' "$name"
done >family/Tamrix.log
run 1 "$@" dates --timeline family
has '^  dated copies the game never asked for: 5, 1 of them a name it asked for mistyped \(date.170201.plnae02.dat for data.plane02.dat\), 1 of them names of the game.s own files, which it may ask for another time$' \
    '^  date.170201.plnae02.dat: the game never asked for plnae02.dat; nearest it asked for: data.plane02.dat$' \
    '^  date.170106.plane33.dat: the game never asked for plane33.dat; it has data.plane33.dat of its own, which it may ask for another time$' \
    '^  date.170106.squad07.ini: the game never asked for squad07.ini$' \
    '^  date.170106.plane3.dat: the game never asked for plane3.dat$' \
    '^  date.170106.plnae02.dat: the game never asked for plnae02.dat$'

# A dated name that replaces the files of two folders has their bytes only
# where it has the bytes of each: the same as the one asked for last alone
# is not enough. A request whose name only begins with a dated name
# (plane.dat.bak) has no dated copy.
rm -rf twice && cp -R "$campaign" twice
cp twice/sounds/readme.txt twice/date/180615/readme.txt
printf 'route: 1918-07-01 open data\\plane.dat.bak -> its own file\r\n' >>twice/Tamrix.log
run 1 "$@" dates --timeline twice
lacks 'readme.txt: the same bytes'
has '^  readme.txt replaces data.readme.txt and sounds.readme.txt$' '^  data.plane.dat.bak$'
cp twice/sounds/readme.txt twice/data/readme.txt
run 1 "$@" dates --timeline twice
has '^  date.180615.readme.txt: the same bytes as the game.s own data.readme.txt and sounds.readme.txt, which it replaces from 1918-06-15$'

# The summary first; a nearest name only where it is plausibly the one meant
# (the same extension, a few edits); copies of one name the game never asked
# for on one line; long lists cut short but with --all.
run 1 "$@" dates --timeline campaign --log elsewhere.log --csv campaign.csv
has '^Summary of campaign.date, 1918-05-31 to 1918-07-10:$' \
    '^  date directories: 6 read, 6 in the module.s table$' \
    '^  files: 5 with a dated copy, 4 of them change over the span$' \
    '^  named otherwise than as a date: 18O715 \(not six digits \(YYMMDD\): takes part by text comparison only; the letter O where a 0 goes: for 1918-07-15 name it 180715\)$' \
    '^  copies no day reaches: 2 \(date.180710.map.dat and date.18O715.plane.dat\)$' \
    '^  dated copies the game never asked for: 1, 1 of them a name it asked for mistyped \(date.180605.planes.dat for data.plane.dat\)$'
head -1 out.txt | grep -q '^Summary of campaign.date' || { echo "FAIL: the summary does not come first"; failures=$((failures + 1)); }
tr -d '\r' <campaign.csv >csv.txt
for row in 'record,subject,first,last,copy,text' 'range,plane.dat,1918-06-15,1918-06-30,date\180615\plane.dat,' \
           'range,map.dat,1918-07-10,1918-07-10,its own file,"date\180710\map.dat is a folder, which the host cannot open"' \
           'never asked for,date\180605\planes.dat,,,,the game never asked for planes.dat; nearest it asked for: data\plane.dat' \
           'no dated copy,data\pilots.txt,,,,'; do
    grep -qxF -- "$row" csv.txt || { printf 'FAIL: no row %s in the CSV\n' "$row"; failures=$((failures + 1)); }
done
[ "$(grep -c '^range,' csv.txt)" -eq 12 ] || { echo "FAIL: not 12 ranges in the CSV"; failures=$((failures + 1)); }
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13; do echo "$i" >"twice/date/180601/extra$i.dat"; done
echo x >twice/date/180601/pilots.ini; echo x >twice/date/180601/weathr.txt; echo x >twice/date/180615/weathr.txt
run 1 "$@" dates --timeline twice
has '^Dated copies the game never asked for \(17\):$' '^  \.\.\. and 4 more \(--all lists every one\)$' \
    '^  date.180601.weathr.txt and date.180615.weathr.txt: the game never asked for weathr.txt; nearest it asked for: data.weather.txt$'
run 1 "$@" dates --timeline twice --all
lacks '\.\.\. and [0-9]+ more'
has '^  date.180601.pilots.ini: the game never asked for pilots.ini$' \
    '^  date.180601.extra9.dat: the game never asked for extra9.dat$'

# On a terminal (here the native tool's, made by script) lines are wrapped
# to its width, further lines indented; in a file they are not.
if [ $# -eq 1 ] && command -v script >/dev/null 2>&1; then
    script -qc "stty cols 72; $1 dates --timeline campaign --log elsewhere.log" wrapped.raw >/dev/null 2>&1
    tr -d '\r' <wrapped.raw | grep -v '^Script ' >wrapped.txt
    awk 'length($0) > 72 { print "FAIL: a line of " length($0) " characters on a terminal of 72: " $0; bad = 1 }
         END { exit bad }' wrapped.txt || failures=$((failures + 1))
    grep -q '^      date.180615 1918-06-15 to 1918-06-30; date.180701 from 1918-07-01$' wrapped.txt ||
        { echo "FAIL: no range wrapped onto an indented line"; sed 's/^/  | /' wrapped.txt; failures=$((failures + 1)); }
fi

# A log cut short or malformed is refused with its line number; nothing is
# written and the log stays as it was.
for case in 'route: 1918-07-01 open data\plane.d|line 3: no " -> " and what the request got: the line is cut short' \
            'route: 1918-07-01 open data\plane.dat -> |line 3: nothing after " -> "' \
            'route: 1918-7-01 open data\plane.dat -> its own file|line 3: no campaign date YYYY-MM-DD' \
            'route: 1918-07-01 open data\plane.dat -> error two|line 3: "error two" is neither'; do
    printf 'Tamrix 1.163 start-up\r\nroute: 1918-07-01 open data\\x.dat -> its own file\r\n%s\r\nhost: fits\r\n' \
        "${case%%|*}" >bad.log
    cp bad.log bad.before
    run 2 "$@" dates --timeline campaign --log bad.log --svg bad.svg
    has "^tamrix dates: the log bad.log: ${case#*|}.*; nothing was read or written$"
    lacks '^Which copy'
    [ ! -e bad.svg ] || { echo "FAIL: a chart was written for a refused log"; failures=$((failures + 1)); }
    cmp -s bad.log bad.before || { echo "FAIL: the refused log changed"; failures=$((failures + 1)); }
done
printf 'route: 1918-07-01 open data\\x.dat -> its own file' >cut.log
run 2 "$@" dates --timeline campaign --log cut.log
has "^tamrix dates: the log cut.log: line 1: cut short \(no line end\)"
run 2 "$@" dates --timeline campaign --log no-such.log
has "^tamrix dates: the log no-such.log: there is no such file"
run 2 "$@" dates --timeline campaign --log campaign
has "^tamrix dates: the log campaign: it is a folder"

# Bad dates and spans, and options that need --timeline.
run 2 "$@" dates --timeline campaign --from 1918-02-30
has "^tamrix dates: --from 1918-02-30 is no calendar date: February 1918 has 28 days"
run 2 "$@" dates --timeline campaign --from 1918-07-01 --to 1918-06-01
has "^tamrix dates: --from 1918-07-01 is later than --to 1918-06-01$"
run 2 "$@" dates --timeline campaign --from 1918-08-01
has "the span 1918-08-01 to 1918-07-10 is empty"
run 2 "$@" dates campaign --from 1918-06-01
has "--from requires --timeline"
run 2 "$@" dates --timeline campaign --date 1918-06-01
has "(--timeline excludes --date|--date excludes --timeline)"
run 2 "$@" dates --timeline no-such-campaign
has "no folder no-such-campaign$"
run 2 "$@" dates --timeline campaign --svg no-such-folder/chart.svg
has "cannot write no-such-folder/chart.svg: there is no folder no-such-folder"

# The chart: rendered, its bands where the text puts them, in the colour of
# their copy; the default start day marked.
tr -d '\r' <chart.svg >chart.txt
grep -q 'campaign start 1918-07-01' chart.txt || { echo "FAIL: the start day is not marked"; failures=$((failures + 1)); }
rsvg-convert chart.svg -o chart.png && rsvg-convert -f svg chart.svg -o rendered.svg ||
    { echo "FAIL: rsvg-convert cannot render the chart"; failures=$((failures + 1)); }
x0=$(sed -n 's/.* data-x0="\([0-9.]*\)".*/\1/p' chart.txt)
width=$(sed -n 's/.* data-day-width="\([0-9.]*\)".*/\1/p' chart.txt)
offset() { echo $((($(date -ud "$1" +%s) - $(date -ud 1918-05-31 +%s)) / 86400)); }
for band in 'plane.dat|date\180615 1918-06-15 to 1918-06-30|1918-06-15|1918-07-01' \
            'plane.dat|date\180701 from 1918-07-01|1918-07-01|1918-07-11' \
            'weather.txt|its own file until 1918-06-04|1918-05-31|1918-06-05' \
            'readme.txt|date\180615 from 1918-06-15|1918-06-15|1918-07-11' \
            'plane.dat|date\180601 1918-06-01 to 1918-06-14|1918-06-01|1918-06-15' \
            'planes.dat|date\180605 from 1918-06-05|1918-06-05|1918-07-11' \
            'weather.txt|date\180605 from 1918-06-05|1918-06-05|1918-07-11'; do
    name=${band%%|*}; rest=${band#*|}; text=${rest%%|*}; rest=${rest#*|}; from=${rest%%|*}; to=${rest#*|}
    grep -qF "  $name: " timeline.txt && grep -F "  $name: " timeline.txt | grep -qF "$text" ||
        { echo "FAIL: the text has no range \"$text\" of $name"; failures=$((failures + 1)); }
    fill=$(grep -F "<title>$name: $text</title>" chart.txt | sed -n 's/.* fill="#\([0-9a-f]*\)".*/\1/p' | head -1)
    awk -v fill="$fill" -v x1="$(awk -v a="$x0" -v w="$width" -v d="$(offset "$from")" 'BEGIN { print a + w * d }')" \
        -v x2="$(awk -v a="$x0" -v w="$width" -v d="$(offset "$to")" 'BEGIN { print a + w * d }')" -v band="$name $from to $to" '
        function pct(h) { return index("0123456789abcdef", substr(h, 1, 1)) * 16 - 17 + index("0123456789abcdef", substr(h, 2, 1)) }
        function near(a, b) { return a - b < 0.1 && b - a < 0.1 }
        BEGIN { r = pct(substr(fill, 1, 2)) / 2.55; g = pct(substr(fill, 3, 2)) / 2.55; b = pct(substr(fill, 5, 2)) / 2.55 }
        match($0, /fill:rgb\([0-9.]+%,[0-9.]+%,[0-9.]+%\)/) {
            split(substr($0, RSTART + 9, RLENGTH - 10), c, ",")
            if (!near(c[1] + 0, r) || !near(c[2] + 0, g) || !near(c[3] + 0, b)) next
            if (match($0, /d="M [0-9.]+ [0-9.]+ L [0-9.]+ /)) {
                split(substr($0, RSTART + 3, RLENGTH - 3), p, " ")
                if (near(p[2], x1) && near(p[5], x2)) found = 1
            }
        }
        END { if (!found) print "FAIL: no rendered band of colour #" fill " from x " x1 " to " x2 " for " band; exit !found }
    ' rendered.svg || failures=$((failures + 1))
done

# The copies the text flags marked on their bands (identical: dashed; never
# asked for: a bar), each directory's day on the axis, a colour for each
# directory, and the start day's label left of its line where it would pass
# the right edge.
for mark in 'identical|2' 'never-asked|1' 'directory-day|5'; do
    [ "$(grep -c "class=\"${mark%|*}\"" chart.txt)" -eq "${mark#*|}" ] ||
        { echo "FAIL: not ${mark#*|} marks ${mark%|*} in the chart"; failures=$((failures + 1)); }
done
run 1 "$@" dates --timeline campaign --from 1918-06-01 --to 1918-07-02 --svg late.svg
tr -d '\r' <late.svg | grep -q 'text-anchor="end">campaign start 1918-07-01<' ||
    { echo "FAIL: the start day's label is not kept inside the chart"; failures=$((failures + 1)); }
many=$(sed -n 's/.*<rect x="[0-9.]*" y="[0-9.]*" width="12" height="12" fill="\(#[0-9a-f]*\)".*/\1/p' chart.txt | sort | uniq -d | grep -vc '^#dddddd$')
[ "$many" -eq 0 ] || { echo "FAIL: $many colours of the legend name more than one key"; failures=$((failures + 1)); }

# 30 directories a week apart: each named above the chart at its day, and
# colours that stay apart however many there are: any two of the legend's
# directories differ by far or not at all, neighbours always.
mkdir -p weeks/date
for i in $(seq 0 29); do
    dir=weeks/date/$(date -ud "1918-01-07 + $((i * 7)) day" +%y%m%d)
    mkdir -p "$dir" && echo "$i" >"$dir/x.dat"
done
run 0 "$@" dates --timeline weeks --svg weeks.svg
tr -d '\r' <weeks.svg >weeks.txt
[ "$(grep -c 'class="directory-name"' weeks.txt)" -eq 30 ] ||
    { echo "FAIL: not 30 directories named above the chart"; failures=$((failures + 1)); }
sed -n 's/.*<rect x="[0-9.]*" y="[0-9.]*" width="12" height="12" fill="#\([0-9a-f]*\)"\/><text [^>]*>date.[0-9]*<.*/\1/p' weeks.txt |
    awk 'function v(h, i) { return index("0123456789abcdef", substr(h, i, 1)) * 16 + index("0123456789abcdef", substr(h, i + 1, 1)) - 17 }
         { c[NR] = $1 }
         END {
             if (NR != 30) { print "FAIL: " NR " directories in the legend, not 30"; exit 1 }
             for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++) {
                 if (c[i] == c[j] && j > i + 1) continue
                 r = v(c[i], 1) - v(c[j], 1); g = v(c[i], 3) - v(c[j], 3); b = v(c[i], 5) - v(c[j], 5)
                 if (r * r + g * g + b * b < 60 * 60) { print "FAIL: legend colours #" c[i] " and #" c[j] " are close"; bad = 1 }
             }
             exit bad
         }' || failures=$((failures + 1))

# 200 files: a row each, at the height of a row of five.
mkdir -p big/date/180601 big/date/180701
for i in $(seq 100 299); do echo "$i" >"big/date/180601/file$i.dat"; done
for i in $(seq 100 2 299); do echo "later $i" >"big/date/180701/file$i.dat"; done
run 0 "$@" dates --timeline big --svg big.svg
has '^  file299.dat: its own file until 1918-05-31; date.180601 from 1918-06-01$' \
    '^  file298.dat: its own file until 1918-05-31; date.180601 1918-06-01 to 1918-06-30; date.180701 from 1918-07-01$'
tr -d '\r' <big.svg >big.txt
[ "$(grep -c '<rect class="band"' big.txt)" -eq 500 ] || { echo "FAIL: not 500 bands for 200 files"; failures=$((failures + 1)); }
rsvg-convert big.svg -o big.png || { echo "FAIL: rsvg-convert cannot render 200 files"; failures=$((failures + 1)); }
height=$(file big.png | sed -n 's/.*PNG image data, [0-9]* x \([0-9]*\).*/\1/p')
[ "${height:-0}" -ge $((200 * 16)) ] || { echo "FAIL: 200 rows in $height pixels"; failures=$((failures + 1)); }

# The guide's other examples, of the native tool (whose paths are written
# with '/'), and the counts it states: the campaign of a real size that
# campaign_tree.sh lays out, its first screen, and its size; a plain dates
# listing of a folder laid out as the guide has it; the lines a list shows.
if [ $# -eq 1 ]; then
    sh "$(dirname "$0")/campaign_tree.sh" c61
    run 1 "$@" dates --timeline c61
    quoted 'tamrix dates --timeline c61' out.txt
    size=$(sed -n 's/.*campaign of \([0-9]*\) date directories and \([0-9,]*\) files.*/\1 \2/p' "$guide" | tr -d ,)
    [ "$size" = "$(find c61/date -mindepth 1 -maxdepth 1 -type d | wc -l) $(find c61/date -type f | wc -l)" ] ||
        { echo "FAIL: the guide's campaign of \"$size\" directories and files is not the one laid out"; failures=$((failures + 1)); }
    rm -rf example && mkdir -p example/Date/180315 example/Date/180601 example/Date/1918-10-01 example/data
    echo 0315 >example/Date/180315/Plane.DAT; echo 0601 >example/Date/180601/plane.dat
    echo 0601 >example/Date/180601/pilots.txt; echo own >example/data/plane.dat
    (cd example && "$@" dates . --date 1918-05-20 'data\plane.dat' pilots.txt >../example.txt 2>&1)
    quoted "tamrix dates . --date 1918-05-20 'data\\plane.dat' pilots.txt" example.txt
    shown=$(tr '\n' ' ' <"$guide" | sed -n 's/.*a list longer than \([0-9]*\) lines ends in.*/\1/p')
    run 1 "$@" dates --timeline twice
    awk -v shown="$shown" '/^Dated copies the game never asked for/ { on = 1; next }
        on && /^  \.\.\. and / { exit !(lines == shown) } on { lines++ }
        END { if (lines != shown) { print "FAIL: a list of " lines " lines where the guide says " shown; exit 1 } }' out.txt ||
        failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "all timeline tests passed"
[ "$failures" -eq 0 ]
