#!/usr/bin/env bash
# The same sources give the same dist/, byte for byte, whatever the folder,
# the time, the time zone and the umask: after make, this builds what ships
# a second time from a copy of the tree (the files git knows of and the new
# ones it does not ignore, as they stand) in a folder of its own, with
# another time zone and umask, and compares every file of its dist/ with
# this tree's.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -f "$root/dist/SHA256SUMS" ] || { echo "reproducible: dist/ is not filled: run make first" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}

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
rm -f "$log"

status=0
here=$(cd "$root/dist" && ls -A)
there=$(cd "$other/dist" && ls -A)
if [ "$here" != "$there" ]; then
  echo "reproducible: dist/ holds $(echo $here), the second build's $(echo $there)" >&2
  status=1
fi
for file in $here; do
  if [ -f "$other/dist/$file" ] && ! cmp -s "$root/dist/$file" "$other/dist/$file"; then
    echo "reproducible: $file differs between the builds in $root and $other:" >&2
    cmp -l "$root/dist/$file" "$other/dist/$file" 2>&1 | head -5 >&2 || true
    status=1
  fi
done
[ $status -eq 0 ] && echo "reproducible: dist/ built again in another folder is byte for byte the same ($(echo $here))"
exit $status
