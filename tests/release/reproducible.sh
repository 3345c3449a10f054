#!/usr/bin/env bash
# The same sources give the same dist/, byte for byte, whatever the folder,
# the time, the time zone and the umask: after make, this builds what ships
# a second time from a copy of the tree (the files git knows of and the new
# ones it does not ignore, as they stand) in a folder of its own, with
# another time zone and umask, and compares every file of its dist/ with
# this tree's (and that make ship without TAMRIX_REPORT_TO says the release
# names no place to send a crash report). The comparison is first tried on
# a copy of dist/ with one file made to differ, each file in turn, which it
# must tell apart.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$root/dist/SHA256SUMS" ] || { echo "reproducible: dist/ is not filled: run make first" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}

# Every file of dist/ against the file of that name in the other dist/:
# prints what differs, and how many files it compared; false when the lists
# or any file differ.
compare_dists() {
  local one=$1 two=$2 same=0 count=0 file
  local listed_one listed_two
  listed_one=$(cd "$one" && ls -A)
  listed_two=$(cd "$two" && ls -A)
  if [ "$listed_one" != "$listed_two" ]; then
    echo "reproducible: $one holds $(echo $listed_one), $two holds $(echo $listed_two)" >&2
    same=1
  fi
  for file in $listed_one; do
    [ -f "$two/$file" ] || continue
    count=$((count + 1))
    if ! cmp -s "$one/$file" "$two/$file"; then
      echo "reproducible: $file differs between $one and $two:" >&2
      cmp -l "$one/$file" "$two/$file" 2>&1 | head -5 >&2 || true
      same=1
    fi
  done
  compared=$count
  return $same
}

# The comparison itself first: a copy of dist/ with one file made to differ
# (each file in turn, its last byte changed) must be told apart.
altered=$(mktemp -d "${TMPDIR:-/tmp}/tamrix-altered-dist.XXXXXX")
trap 'rm -rf "$altered"' EXIT
for file in $(cd "$root/dist" && ls -A); do
  rm -rf "$altered" && mkdir "$altered" && cp -a "$root/dist/." "$altered/"
  last=$(tail -c 1 "$altered/$file" | od -An -tu1 | tr -d ' ')
  printf "\\$(printf '%03o' $(( (${last:-0} + 1) % 256 )))" | dd of="$altered/$file" bs=1 \
    seek=$(( $(stat -c %s "$altered/$file") - 1 )) conv=notrunc status=none
  if compare_dists "$root/dist" "$altered" 2>/dev/null; then
    echo "reproducible: the comparison does not see $file made to differ" >&2
    exit 1
  fi
done
rm -rf "$altered"

other=$(mktemp -d "${TMPDIR:-/tmp}/tamrix-second-build.XXXXXX")
trap 'rm -rf "$other"' EXIT
cd "$root"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
  [ -e "$file" ] || [ -L "$file" ] && printf '%s\0' "$file"
done | xargs -0 cp -P --parents -t "$other"

log=$other.log
if ! (cd "$other" && umask 0077 && TZ=America/St_Johns make -j2 --no-print-directory ship \
        SOURCE_DATE_EPOCH="$epoch") >"$log" 2>&1; then
  tail -40 "$log" >&2
  rm -f "$log"
  echo "reproducible: the second build in $other failed" >&2
  exit 1
fi
# Built without TAMRIX_REPORT_TO, the build says the release names no place
# to send a crash report.
if ! grep -q -x -F 'dist/: the release names no place to send a crash report (players read "wherever you got Tamrix"); make ship TAMRIX_REPORT_TO=PLACE names one' "$log"; then
  tail -20 "$log" >&2
  rm -f "$log"
  echo "reproducible: make ship without TAMRIX_REPORT_TO did not say that the release names no place" >&2
  exit 1
fi
rm -f "$log"

status=0
compare_dists "$root/dist" "$other/dist" || status=1
[ $status -eq 0 ] &&
  echo "reproducible: dist/ built again in another folder is byte for byte the same ($compared files compared: $(cd "$root/dist" && echo $(ls -A)))"
exit $status
