#!/bin/sh
# wine_session.sh PREFIX COMMAND...: runs COMMAND (the Wine tests, ctest
# --preset win32) with one wineserver for PREFIX from start to end.
#
# Debian's wineserver wrapper starts the server with -p0: it quits as soon as
# its last program ends, and a program started just then can meet it on its
# way out ("wine client error: recvmsg: Connection reset by peer"). Here the
# server is started first and persists for 15 minutes after its last program
# (longer than any gap between two tests, and it still ends by itself if
# this script is killed outright); it is stopped when COMMAND ends, passes,
# fails or is interrupted, together with whatever Wine program a hung test
# left behind.
#
# Wine's system processes (services.exe and what it starts) live as long as
# the server does, and hold the standard output of whatever started them:
# started by a test (the prefix's fixture runs wineboot -i, which starts a
# services.exe of its own), they would hold that test's output pipe open
# after it ends, and ctest would wait for them until the test's time runs
# out. So the prefix is made and its services started here, before COMMAND,
# on /dev/null; tests see TAMRIX_WINE_SESSION=1, and the fixture then leaves
# the prefix as this script made it.
set -u
[ $# -ge 2 ] || { echo "usage: $0 PREFIX COMMAND..." >&2; exit 2; }
mkdir -p "$1" || exit 1
WINEPREFIX=$(cd "$1" && pwd)
shift
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= TAMRIX_WINE_SESSION=1

stop_server() {
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
}
trap stop_server EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

wineserver -p900 </dev/null >/dev/null 2>&1 || { echo "$0: cannot start wineserver for $WINEPREFIX" >&2; exit 1; }
wineboot -i </dev/null >/dev/null 2>&1 || { echo "$0: wineboot -i failed in $WINEPREFIX" >&2; exit 1; }
"$@"
