#!/bin/sh
# End-to-end tests of tamrix fly on small profiles and settings files made
# here: the two-file table, many sorties summarised, profile faults, the wind
# drift's direction and the plot's geometry. Run as
#   fly_end_to_end.sh [RUNNER] TOOL
# in a run directory of its own; RUNNER is e.g. "wine" for tamrix.exe.
set -u
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

. "$(dirname "$0")/../output_checks.sh"

printf 'time_s,altitude_ft,throttle_axis,events\n0,10000,0,create\n20,10000,,\n' >level.csv
printf '[Engine]\r\nType=1\r\n' >warm.ini
printf '[Engine]\r\nType=1\r\nTemperature=-10\r\nPressure=700\r\n' >cold.ini

# --vs: each file's own outside air and mixture error, the second's after
# the bar. At 10000 ft: 15 - 18.288 = -3.3 degC and 601.5 mmHg at sea-level
# 15 degC and 760 mmHg; -28.3 degC and (700 * 133.322 - 6.932744 * 3048) /
# 133.322 = 541.5 mmHg at -10 degC and 700 mmHg; the thinner, colder air
# moves the ideal mixture.
run 0 "$@" fly --ini warm.ini --vs cold.ini --profile level.csv --seed 1
has " f.diff .* T degC +P mmHg \| .* f.diff2 .* T2 degC +P2 mmHg$" \
    "^ +20 +10000 +100.0 +10.00 +4.50 +0.62 +72.82 +0.00 +-3.3 +601.5 \| +100.0 +10.00 +4.50 +0.67 +69.52 +0.00 +-28.3 +541.5$"

# lean: the mixture keys pressed toward the ideal mixture (from 0.62 off at
# 10000 ft to within half a key's step), richer where leaner makes it worse;
# nothing where the type has no keys or the mode flag holds them; mix- as
# written is flown as written.
while IFS='|' read -r type events mixture error; do
    printf '[Engine]\nType=%s\n' "$type" >lean.ini
    printf 'time_s,altitude_ft,throttle_axis,events\n0,10000,0,create\n1,10000,,%s\n20,10000,,\n' "$events" >lean.csv
    run 0 "$@" fly --ini lean.ini --profile lean.csv --seed 1
    has "^ +20 +10000 +[0-9.]+ +[0-9.]+ +$mixture +$error "
done <<'EOF'
2|lean|3.90|0.02
3|lean|3.90|0.02
4|lean|3.90|0.02
4|mix-*10 mix-*5 lean|3.90|0.02
2|mix+*8 lean|3.90|0.02
5|lean|4.50|0.62
2|mode-on lean|4.50|0.62
4|mix-*3|4.20|0.32
EOF
# The built-in sortie leans for each engine, so a rotary and a stationary
# engine fly it as their pilots would: near the ideal mixture after each lean.
printf '[Engine]\nType=3\n' >rotary.ini
printf '[Engine]\nType=4\n' >stationary.ini
run 0 "$@" fly --ini rotary.ini --vs stationary.ini --seed 1
awk '$11 == "|" && ($1 == 240 || $1 == 330 || $1 == 390 || $1 == 450 || $1 == 510) {
         n++; if ($6 > 0.05 || $15 > 0.05) bad = bad " " $1 }
     END { if (n != 5 || bad) { print "FAIL: the sortie is not leaned at" bad " (" n " rows)"; exit 1 } }' out.txt ||
    failures=$((failures + 1))

# Max power: a type 3 engine held there wears; the same with Damage=0 never.
printf 'time_s,altitude_ft,throttle_axis,events\n0,5000,0,create\n1,5000,,max\n600,5000,,\n' >max.csv
printf '[Engine]\nType=3\nChances=100\n' >wear.ini
printf '[Engine]\nType=3\nDamage=0\n' >nowear.ini

# --runs: sortie i flies with seed S+i, so the one sortie of seed 9 is the
# third of the runs from seed 7, damage and damage events alike.
run 0 "$@" fly --ini wear.ini --vs nowear.ini --profile max.csv --runs 40 --seed 7 --csv runs.csv --svg runs.svg
has "40 times with wear.ini against nowear.ini, seeds 7 to 46" \
    "^  nowear.ini +3 +0.0 % +0.00 +0.00 +0.00 +0.00 +0.00 +0.00$"
cp out.txt summary.txt
tr -d '\r' <runs.csv >runs.txt
third=$(sed -n 4p runs.txt)
case "$third" in wear.ini,9,*) ;; *) fail "the third row of runs.csv is not seed 9: $third" ;; esac
[ "$(grep -c '^wear.ini,' runs.txt)" -eq 40 ] || fail "runs.csv lacks a row a sortie of wear.ini"
[ "$(grep -c '^nowear.ini,.*,0.000,0$' runs.txt)" -eq 40 ] || fail "a sortie without wear took damage"
run 0 "$@" fly --ini wear.ini --profile max.csv --seed 9 --csv one.csv
events=$(echo "$third" | cut -d, -f4)
[ "$events" -gt 0 ] || fail "seed 9 gave no damage event; the fixture no longer shows the seeds"
has "wear.ini: engine type 3, damage [0-9.]+% from $events damage events? after 600 s"
# Each damage event with its time, the damage rising, up to ten of them.
listed=$(grep -Ec "^  damage event at [0-9]+\.[0-9] s: engine damage [0-9.]+%$" out.txt)
[ "$listed" -eq "$events" ] || [ "$listed" -eq 10 ] || fail "$listed damage events listed of $events"
grep -E "^  damage event at" out.txt | awk '{ sub("%", "", $NF); if ($NF + 0 <= last) exit 1; last = $NF + 0 }' ||
    fail "the damage of the listed events does not rise"
damage=$(tr -d '\r' <one.csv | tail -1 | cut -d, -f9)
[ "$damage" = "$(echo "$third" | cut -d, -f3)" ] || fail "seed 9 alone ends at $damage, in the runs at $third"

# The summary against the sorties of the CSV: share damaged, mean events,
# mean and nearest-rank percentiles (ranks 4, 20 and 36 of 40) and the worst,
# to the rounding of the printed figures.
grep '^wear.ini,' runs.txt | cut -d, -f3 | sort -n >damages.txt
expected=$(grep '^wear.ini,' runs.txt | awk -F, '
    { n++; if ($4 > 0) damaged++; events += $4; sum += $3 }
    END { print 100 * damaged / n, events / n, sum / n }')
expected="$expected $(sed -n 4p damages.txt) $(sed -n 20p damages.txt) $(sed -n 36p damages.txt) $(sed -n 40p damages.txt)"
actual=$(grep '^  wear.ini ' summary.txt | awk '{ print $3, $5, $6, $7, $8, $9, $10 }')
echo "$actual $expected" | awk '{
    for (i = 1; i <= 7; i++) { d = $i - $(i + 7); if (d > 0.0051 || d < -0.0051) bad = 1 }
    exit bad }' || fail "summary \"$actual\", from the sorties \"$expected\""

tr -d '\r' <runs.svg >out.txt
has "^<svg " "^<polygon fill=\"#7d3c98\"" "engine damage over 40 sorties" "wear.ini \(engine type 3\)" \
    "Sorties \(%\) whose engine damage at the end"

for runs in 0 -3 100001; do
    run 2 "$@" fly --ini wear.ini --profile level.csv --runs $runs
    has "^tamrix fly: --runs takes 1..100000 sorties, not $runs$" "^tamrix fly --help shows its usage\.$"
done

# Profile faults, each on line 3.
while IFS='|' read -r row message; do
    printf 'time_s,altitude_ft,throttle_axis,events\n0,0,0,create\n%s\n' "$row" >fault.csv
    run 2 "$@" fly --profile fault.csv --ini warm.ini
    has "fault.csv: line 3: $message"
done <<'EOF'
10,1000,75,|the throttle axis 75 is outside 0..1 \(0 full, 1 closed\); 75 looks like a percentage: 75 % throttle is the axis 0.25
10,1000,-0.5,|the throttle axis -0.5 is outside 0..1 \(0 full, 1 closed\)$
10,1000,1.01,|the throttle axis 1.01 is outside
10,1000,,mix-*3x|a repeat count must be a whole number 1..1000 \("mix-\*3x"\)
10,1000,,mix-*2.5|a repeat count must be a whole number
10,1000,0.5,max|max with a throttle axis
x10,1000,,|the time is not a number of seconds
EOF
printf 'time_s,altitude_ft,throttle_axis,events\n0,0,0,create\n10,0,1,\n20,0,0.5,mix-*2\n' >edges.csv
run 0 "$@" fly --profile edges.csv --ini warm.ini --seed 1
lacks "looks like|warning"

# What flies, but not as the host would: an aircraft never or late created,
# and air the module's atmosphere empties (no pressure left at 48000 ft from
# 760 mmHg, none above 4795 ft from 76).
printf 'time_s,altitude_ft\n0,0\n60,60000\n' >high.csv
run 0 "$@" fly --profile high.csv --ini warm.ini --seed 1
has "^warning: the aircraft is never created \(event create\)" \
    "^warning: warm.ini: at 48000 ft \(48 s\) the module's outside air is -49.0 degC, -0.8 mmHg, no air at all"
printf '[Engine]\nPressure=76\n' >typo.ini
printf 'time_s,altitude_ft,throttle_axis,events\n0,0,,\n9,10000,,create\n' >late.csv
run 0 "$@" fly --profile late.csv --ini typo.ini --seed 1
has "^warning: the aircraft is created only at 9 s" "^warning: typo.ini: at 5556 ft \(5 s\) the module's outside air"
run 0 "$@" fly --profile late.csv --ini warm.ini --runs 2 --seed 1
has "^warning: the aircraft is created only at 9 s"

# The wind: each component as the settings give it, over the 601 motion
# steps of 1/30 s at 10000 ft; the drift goes toward the angle, measured
# from the y axis toward the x axis.
while read -r angle toward; do
    printf '[Wind]\nVelocity=20\nAngle=%s\n' "$angle" >wind.ini
    drift=$(awk -v a="$angle" 'BEGIN { r = 2 * 3.1415926535 * a / 360; v = 20 * 6076 / 3600 * 601 / 30;
                                       x = sin(r) * v; y = cos(r) * v; if (x > -0.5 && x < 0.5) x = 0;
                                       if (y > -0.5 && y < 0.5) y = 0;
                                       printf "%.0f ft in x, %.0f ft in y", x, y }')
    run 0 "$@" fly --ini wind.ini --profile level.csv --seed 1
    has "^wind.ini: .*wind drift $drift, toward $toward degrees$"
done <<'EOF'
0 0
60 60
90 90
240 240
-30 330
420 60
EOF
run 0 "$@" check wind.ini
has "^ +Angle +420 +file +degrees +the drift goes toward this angle, from the host's y axis toward its x axis"

# The plot: event labels in a band above the panels, clear of the plotted
# lines; every point of a line inside its panel, also a value at the top
# (10000 ft) or the bottom (damage 0) of the panel's range.
printf 'time_s,altitude_ft,throttle_axis,events\n0,10000,0,create\n5,10000,0.3,mix-*3\n6,10000,,mix+\n12,10000,,mode-on\n20,10000,,mix-\n' >marked.csv
run 0 "$@" fly --ini warm.ini --vs cold.ini --profile marked.csv --seed 1 --svg marked.svg
tr -d '\r' <marked.svg | awk '
    function attr(name,   s) {
        if (!match($0, " " name "=\"[^\"]*\"")) return "";
        s = substr($0, RSTART, RLENGTH); sub("^ " name "=\"", "", s); sub("\"$", "", s); return s
    }
    /<rect .*fill="#fafafa"/ { top = attr("y") + 0; bottom = top + attr("height"); if (!panels++) first = top }
    /<text .*font-size="10.5"/ { label[++labels] = attr("y") + 0; if (panels) misplaced++ }
    /<polyline/ {
        lines++; n = split(attr("points"), pairs, " ");
        for (i = 1; i <= n; i++) { split(pairs[i], p, ","); if (p[2] <= top || p[2] >= bottom) outside++ }
    }
    END {
        for (i = 1; i <= labels; i++) if (label[i] >= first - 20) misplaced++
        if (panels != 6 || lines != 14 || labels != 5) print "FAIL: " panels " panels, " lines " lines, " labels " labels"
        if (misplaced) print "FAIL: " misplaced " event labels among the panels"
        if (outside) print "FAIL: " outside " points on or beyond their panel border"
    }' >geometry.txt
if [ -s geometry.txt ]; then fail "plot geometry"; cat geometry.txt; fi

[ "$failures" -eq 0 ] && echo "all fly tests passed"
[ "$failures" -eq 0 ]
