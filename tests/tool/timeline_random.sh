#!/bin/sh
# tamrix dates --timeline on campaigns drawn at random (directories named as
# dates and as no date, names held by some of them in any case, misnamed
# copies, a name that is a folder): every range agrees with dates --date on
# every day of the span. Run as
#   timeline_random.sh [RUNNER] TOOL
# in a run directory of its own; TIMELINE_SEEDS (default "1 2") draws the
# campaigns, and a failure names its seed.
set -u
failures=0
. "$(dirname "$0")/output_checks.sh"
. "$(dirname "$0")/timeline_days.sh"
for seed in ${TIMELINE_SEEDS:-1 2}; do
    rm -rf random
    mkdir -p random/data random/date
    awk -v seed="$seed" '
        function next_random() { state = (state * 16807) % 2147483647; return state }
        function pick(n) { return next_random() % n }
        function file(path, text) { print text > path; close(path) }
        BEGIN {
            state = seed * 7919 + 1
            split("plane.dat map.dat sky.txt pilots.ini", names, " ")
            split("PLANE.DAT Map.dat SKY.TXT Pilots.INI", spelt, " ")
            split("1805 180520x 18O601 old 1918-06-10", odd, " ")
            count = 4 + pick(5)
            for (i = 0; i < count; i++) {
                # a day of 1918-05-01 .. 1918-07-19, or a name that is no date
                day = 1 + pick(80)
                if (pick(6) == 0) dir = odd[1 + pick(5)]
                else if (day <= 31) dir = sprintf("1805%02d", day)
                else if (day <= 61) dir = sprintf("1806%02d", day - 31)
                else dir = sprintf("1807%02d", day - 61)
                if (seen[dir]++) continue
                system("mkdir -p \"random/date/" dir "\"")
                for (n = 1; n <= 4; n++) {
                    if (pick(2) == 0) continue
                    name = pick(4) == 0 ? spelt[n] : names[n]
                    if (pick(10) == 0) { system("mkdir -p \"random/date/" dir "/" name "\""); continue }
                    file("random/date/" dir "/" name, dir " " n)
                }
                if (pick(4) == 0) file("random/date/" dir "/planes.dat", "misnamed")
            }
            for (n = 1; n <= 4; n++) file("random/data/" names[n], "own " n)
        }'
    # The timeline's default span: the day before the first directory named
    # as a date to the last one's.
    run_status=0
    "$@" dates --timeline random >timeline.raw 2>&1 || run_status=$?
    tr -d '\r' <timeline.raw >timeline.txt
    [ "$run_status" -le 1 ] || { echo "FAIL: seed $seed: dates --timeline exited $run_status"; cat timeline.txt; failures=$((failures + 1)); continue; }
    span=$(sed -n 's/^Which copy the host gets from .*, day by day from \([0-9-]*\) to \([0-9-]*\) .*/\1 \2/p' timeline.txt)
    before=$failures
    # shellcheck disable=SC2086
    every_day random $span timeline.txt "$@"
    [ "$failures" -eq "$before" ] || { echo "FAIL: seed $seed drew:"; (cd random && find date | sort); }
done
[ "$failures" -eq 0 ] && echo "all random timeline tests passed"
[ "$failures" -eq 0 ]
