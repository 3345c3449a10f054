#!/usr/bin/env bash
# The developer's guide on make bench against the scripts it describes: one
# item of its list for each step of scripts/bench, the date trees' counts,
# the timeline's campaigns and the earlier tool's default time limit.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
guide=docs/developers-guide.md
failures=0
fail() { echo "bench page: $*" >&2; failures=$((failures + 1)); }
# The guide's text with its lines joined, so that a phrase may break anywhere.
text=$(tr '\n' ' ' <"$guide" | tr -s ' ')
says() { grep -c -F -- "$1" <<<"$text" >/dev/null || fail "$guide does not say \"$1\" ($2)"; }

# The list of steps: the items between "In order:" and the next paragraph.
items=$(awk '/^leaves the tree as it was\. In order:$/ { inside = 1; next }
             inside && /^$/ { if (seen) exit; next }
             inside && /^- / { seen = 1; count++ }
             END { print count + 0 }' "$guide")
steps=$(grep -c '^step ' scripts/bench)
[ "$items" = "$steps" ] || fail "$guide lists $items steps of make bench, scripts/bench has $steps"

# The date trees of scripts/bench-date-tree.
counts=$(sed -n 's/^for count in \(.*\); do$/\1/p' scripts/bench-date-tree)
files=$(sed -n "s/.*seq -f 'file%03g.dat' 0 \([0-9]*\).*/\1/p" scripts/bench-date-tree)
[ "$counts" = "1 30 1024" ] && [ "$files" = 199 ] ||
    fail "scripts/bench-date-tree lays out $counts directories of $((files + 1)) files: the guide says 1, 30 and 1024 of 200"
says "over 1, 30 and 1024 date directories of 200 files each" "scripts/bench-date-tree"

# The timeline's campaigns of scripts/bench-timeline-tree.
tree=scripts/bench-timeline-tree
campaign() { sed -n "s/.*even_campaign(\"$1\", \([0-9]*\), [^)]*, \([0-9]*\)).*/\1 \2/p" "$tree" | head -n1; }
[ "$(campaign c100)" = "100 100" ] || fail "$tree: c100 is $(campaign c100), the guide says 100 directories of 100 files"
[ "$(campaign c1000)" = "1000 200" ] || fail "$tree: c1000 is $(campaign c1000), the guide says 1,000 of 200 files"
[ "$(campaign century | cut -d' ' -f2)" = 200 ] || fail "$tree: the century has not 200 names"
grep -c -F 'only_once("c100-10", 100, 10)' "$tree" >/dev/null && grep -c -F 'only_once("c100-50", 100, 50)' "$tree" >/dev/null ||
    fail "$tree: the names in one directory only are not 10 and 50"
grep -c -F 'for (i = 0; i < 40; i++) { cdir[i]' "$tree" >/dev/null || fail "$tree: c40 has not 40 directories"
grep -c -F 'for (m = 0; m < 67; m++)' "$tree" >/dev/null || fail "$tree: not 67 misnamed copies"
says "100 directories of 100 files, with 10 and 50 names in one directory only, 40 directories with 67 misnamed copies and a log, 1,000 directories of 200 files over four years, 200 names over a century" "$tree"

# The earlier tool's time limit.
limit=$(sed -n 's/^limit=\${TAMRIX_BENCH_LIMIT:-\([0-9]*\)}$/\1/p' scripts/bench-timeline)
says "cut after $limit seconds" "scripts/bench-timeline's default limit"

[ "$failures" -eq 0 ] || exit 1
echo "bench page: the guide's make bench matches scripts/bench and its trees"
