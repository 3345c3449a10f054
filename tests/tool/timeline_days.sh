# The timeline's ranges against dates --date, day by day, for the tool's
# end-to-end scripts (which source output_checks.sh and this file).

# every_day FOLDER FIRST LAST TIMELINE_TEXT TOOL...: on each day of FIRST to
# LAST (YYYY-MM-DD), dates FOLDER --date DAY with every name of the
# timeline's text gives each name the copy that the text's ranges give it.
# Sets $names (the timeline's names) and $days (the days walked).
every_day() {
    folder=$1 first=$2 last=$3 text=$4
    shift 4
    awk '
        /^Which copy the host gets/ { on = 1; next }
        on && /^$/ { exit }
        on && /^  [^ ]+: / {
            name = $1; sub(/:$/, "", name); rest = $0; sub(/^  [^ ]+: /, "", rest)
            n = split(rest, ranges, "; ")
            for (i = 1; i <= n; i++) {
                r = ranges[i]; sub(/ \(.*$/, "", r)
                what = r ~ /^its own file/ ? "own" : r; sub(/ .*$/, "", what)
                days = r; sub(/^(its own file|[^ ]+) /, "", days)
                from = "0000-00-00"; to = "9999-99-99"
                if (days == "on every day") ;
                else if (days ~ /^until /) to = substr(days, 7)
                else if (days ~ /^from /) from = substr(days, 6)
                else if (days ~ /^on /) from = to = substr(days, 4)
                else if (days ~ / to /) { from = substr(days, 1, 10); to = substr(days, 15) }
                print name, from, to, what
            }
        }' "$text" >ranges.txt
    names=$(cut -d' ' -f1 ranges.txt | sort -u)
    days=0
    while :; do
        day=$(date -ud "$first + $days day" +%F)
        # shellcheck disable=SC2086
        "$@" dates "$folder" --date "$day" $names >out.raw 2>&1
        status=$?
        tr -d '\r' <out.raw >out.txt
        [ "$status" -le 1 ] || { echo "FAIL: dates --date $day exited $status"; failures=$((failures + 1)); }
        awk -v day="$day" '
            FNR == NR { if (day >= $2 && day <= $3) want[$1] = $4; next }
            /^  [^ ]/ && on {
                got = $2 == "its" ? "own" : $2; sub(/\\[^\\]*$/, "", got)
                if (want[$1] != got) { print "FAIL: on " day " " $1 ": dates gives " got ", the timeline " want[$1]; bad = 1 }
                seen++
            }
            /the host gets:$/ { on = 1 }
            END { if (seen != length(want)) { print "FAIL: on " day " dates answered " seen " names"; bad = 1 }; exit bad }
        ' ranges.txt out.txt || failures=$((failures + 1))
        days=$((days + 1))
        [ "$day" = "$last" ] && break
    done
}
