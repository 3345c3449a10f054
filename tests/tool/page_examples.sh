#!/bin/sh
# The examples the pages quote of the tool, run: each fenced block of a page
# that follows a line
#   <!-- example: FIXTURE -->
# is run in a folder of its own that the function fixture_FIXTURE of
# tests/tool/pages/fixtures.sh lays out, a command a "$ " line ("$ tamrix"
# runs TOOL), and what the page shows below a command is compared with what
# it prints, line by line from its first to its last:
#   a line "..." (or "  ...") stands for any lines left out,
#   "..." in a line for any text there ("(...)", or the rest of the line),
#   any other line is the whole line the command prints,
# and for tamrix.exe a "./" of the page is the ".\" it prints.
# A command the page shows no output of must exit 0. After a marker
#   <!-- example: FIXTURE FILE -->
# the block is instead the file FILE as the fixture leaves it (Tamrix.log
# of a start of the game), by the same rules. In README.md and the
# guides but the campaign maker's (whose timeline example
# tests/tool/timeline_end_to_end.sh checks), every block with a "$ tamrix"
# line must carry a marker. The comparison is tried first on each example
# made wrong (text added to a line it shows whole, a line the tool prints
# missing), which it must refuse. Run as
#   page_examples.sh STAND_IN_GAME TAMRIX_DLL OTHER_DLL KIND TOOL...
# in a run directory of its own (KIND: exe with TOOL e.g. "wine tamrix.exe",
# or native); EXAMPLES=FIXTURE runs only the examples of that fixture.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
stand_in=$1
dll=$2
kind=$4
shift 4
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
. "$here/pages/fixtures.sh"
rm -rf examples
mkdir examples
cd examples || exit 1

# The tool by its full path: the commands run in folders of their own.
tool=
for word; do
    [ -e "$word" ] && word=$(cd "$(dirname "$word")" && pwd)/$(basename "$word")
    tool="$tool '$word'"
done

# The marked blocks of every page, one file each: N.where (page:line and
# the fixture) and N.block (its lines); and the unmarked blocks that run
# the tool, where a marker is needed.
for page in "$root/README.md" "$root"/docs/*.md; do
    name=${page#"$root/"}
    awk -v page="$name" -v strict="$([ "$name" = docs/campaign-makers-guide.md ] && echo 0 || echo 1)" '
        BEGIN { count = 0 }
        /^<!-- example: [a-z_0-9]+( [A-Za-z0-9_.]+)? -->$/ && !inside { fixture = $3 (NF == 5 ? " " $4 : ""); next }
        /^```/ {
            if (!inside) {
                inside = 1; start = NR; lines = ""; tool = 0
                if (fixture != "") { count++; file = page; gsub(/[\/.]/, "_", file); file = file "." count }
            } else {
                if (fixture != "") { print page ":" start " " fixture > (file ".where"); printf "%s", lines > (file ".block") }
                else if (tool && strict) print page ":" start ": a block running the tool without an example marker"
                inside = 0; fixture = ""
            }
            next
        }
        inside { lines = lines $0 "\n"; if ($0 ~ /^\$ tamrix /) tool = 1; next }
        { if ($0 != "") fixture = "" }
    ' "$page" | while IFS= read -r line; do echo "FAIL: $line"; done
done >unmarked.txt
if [ -s unmarked.txt ]; then
    cat unmarked.txt
    failures=$((failures + $(wc -l <unmarked.txt)))
fi

# matches QUOTED OUTPUT: the quoted lines are the output's, by the rules above.
matches() {
    awk -v kind="$kind" '
        NR == FNR { if (kind == "exe") gsub(/\.\//, ".\\"); quoted[++q] = $0; next }
        { sub(/\r$/, ""); said[++s] = $0 }
        # The pieces of the line between its "..." in order, the first at the
        # start and the last at the end.
        function fits(line, text,    n, piece, i, at) {
            n = split(line, piece, /\.\.\./)
            if (n == 1) return line == text
            if (index(text, piece[1]) != 1) return 0
            text = substr(text, length(piece[1]) + 1)
            for (i = 2; i < n; i++) {
                at = index(text, piece[i])
                if (at == 0) return 0
                text = substr(text, at + length(piece[i]))
            }
            return length(text) >= length(piece[n]) && substr(text, length(text) - length(piece[n]) + 1) == piece[n]
        }
        # Whether quoted lines i.. match said lines j.. (a "..." line any run).
        function from(i, j,    k) {
            if (i > q) return j > s
            if (quoted[i] ~ /^ *\.\.\.$/) {
                for (k = j; k <= s + 1; k++) if (from(i + 1, k)) return 1
                return 0
            }
            return j <= s && fits(quoted[i], said[j]) && from(i + 1, j + 1)
        }
        END { exit from(1, 1) ? 0 : 1 }
    ' "$1" "$2"
}

# compare QUOTED SAID WHERE WHAT: the quoted lines are what was said, and
# the comparison refuses them made wrong.
compare() {
    awk '!done && $0 !~ /\.\.\./ { $0 = $0 " (and more)"; done = 1 } { print }' "$1" >"$1.longer"
    matches "$1.longer" "$2" && fail "$3: the comparison takes a line with text added"
    if ! tail -n 1 "$1" | grep -q '^ *\.\.\.$'; then
        sed '$d' "$2" >"$2.shorter"
        matches "$1" "$2.shorter" && fail "$3: the comparison takes what was said without its last line"
    fi
    if ! matches "$1" "$2"; then
        fail "$3: the page's example is not $4 ($kind); it is:"
        sed 's/^/  | /' "$2"
    fi
}

# Each command of each example: its quoted output in N.K.quoted, what it
# printed in N.K.said.
count=0
for where in *.where; do
    [ -e "$where" ] || break
    example=${where%.where}
    read -r place fixture file <"$where"
    [ -z "${EXAMPLES:-}" ] || [ "$EXAMPLES" = "$fixture" ] || continue
    if ! command -v "fixture_$fixture" >/dev/null 2>&1; then
        fail "$place: no fixture_$fixture in tests/tool/pages/fixtures.sh"
        continue
    fi
    rm -rf "$example.run"
    mkdir "$example.run"
    (cd "$example.run" && "fixture_$fixture") || { fail "$place: the fixture $fixture was not laid out"; continue; }
    if [ -n "$file" ]; then
        count=$((count + 1))
        if [ -f "$example.run/$file" ]; then
            compare "$example.block" "$example.run/$file" "$place" "the $file the fixture $fixture leaves"
        else
            fail "$place: the fixture $fixture leaves no $file"
        fi
        continue
    fi
    awk -v base="$example" '
        /^\$ / { k++; print substr($0, 3) > (base "." k ".command"); printf "" > (base "." k ".quoted"); next }
        k { print > (base "." k ".quoted") }
    ' "$example.block"
    for command in "$example".*.command; do
        [ -e "$command" ] || { fail "$place: no \"\$ \" command in the example"; break; }
        step=${command%.command}
        line=$(cat "$command")
        case $line in tamrix\ *) line="$tool ${line#tamrix }" ;; esac
        (cd "$example.run" && eval "$line") >"$step.said" 2>&1
        status=$?
        count=$((count + 1))
        if [ ! -s "$step.quoted" ]; then
            [ "$status" -eq 0 ] || fail "$place: \$ $(cat "$command") exited $status"
            continue
        fi
        compare "$step.quoted" "$step.said" "$place" "what \$ $(cat "$command") prints"
    done
done
[ "$count" -gt 0 ] || fail "no example ran${EXAMPLES:+ of the fixture $EXAMPLES}"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "page examples: the $count commands the pages show print what they quote ($kind)"
