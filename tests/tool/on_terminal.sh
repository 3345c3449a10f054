#!/bin/sh
# Runs a program on a terminal of its own (a pseudo-terminal made by
# script), where Wine gives a Windows program a console; its status is the
# program's. Skipped (77) where no pseudo-terminal can be made.
set -u
script -qec true /dev/null >/dev/null 2>&1 || { echo "no pseudo-terminal here"; exit 77; }
command=""
for word in "$@"; do command="$command '$word'"; done
exec script -qec "$command" /dev/null
