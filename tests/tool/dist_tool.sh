#!/bin/sh
# dist/tamrix, the native tool as users get it: no sanitizer runtime, and it
# answers as the test build does. Run as
#   dist_tool.sh TOOL FIXTURES_DIR
# in a run directory of its own. Without TOOL (make has not built it) the
# test is skipped (77).
set -u
tool=$1
fixtures=$2
[ -x "$tool" ] || { echo "no $tool: make builds it"; exit 77; }
if ldd "$tool" | grep -E 'lib(a|ub|t|l)san'; then
    echo "FAIL: $tool is linked to a sanitizer runtime"
    exit 1
fi
exec sh "$(dirname "$0")/tool_agreement.sh" "$fixtures" "$tool"
