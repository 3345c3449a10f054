#!/usr/bin/env bash
# After make, a second make with nothing changed does nothing: each build
# (native, win32, release) has no step to run, configure included, and every
# file of dist/ keeps its bytes and its modification time.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -f dist/SHA256SUMS ] || { echo "second make: dist/ is not filled: run make first" >&2; exit 1; }

dist_state() { find dist -type f -printf '%P %s %T@\n' | sort; sha256sum dist/*; }
before=$(dist_state)
out=$(${MAKE:-make} --no-print-directory all 2>&1) || { printf '%s\n' "$out"; echo "second make: make failed" >&2; exit 1; }
after=$(dist_state)

status=0
# Ninja numbers every step it runs; only the check of the globbed source
# folders runs when nothing changed.
steps=$(printf '%s\n' "$out" | grep -E '^\[[0-9]+/[0-9]+\] ' | grep -v 'Re-checking globbed directories' || true)
if [ -n "$steps" ]; then
  printf 'second make: steps ran although nothing changed:\n%s\n' "$steps" >&2
  status=1
fi
idle=$(printf '%s\n' "$out" | grep -c '^ninja: no work to do\.$' || true)
if [ "$idle" -ne 3 ]; then
  printf '%s\n' "$out"
  echo "second make: $idle of the 3 builds said they had no work to do" >&2
  status=1
fi
if [ "$before" != "$after" ]; then
  diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") >&2 || true
  echo "second make: dist/ changed" >&2
  status=1
fi
[ $status -eq 0 ] && echo "second make: nothing built, dist/ as it was"
exit $status
