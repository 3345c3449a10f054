#!/bin/sh
# tamrix dates --timeline on the Tamrix.log the real module writes: the
# stand-in game, with the module installed and [System] Log=2, opens its
# data\marker.txt through its import slot under Wine, and the route: line
# the module logs for it is read back: markers.txt is a mistyped name only
# in a directory without marker.txt. Run as
#   timeline_log_end_to_end.sh STAND_IN_GAME TAMRIX_DLL OTHER_DLL KIND TOOL...
# in a run directory of its own, with the Wine environment set; KIND is
# "exe" for tamrix.exe (TOOL is e.g. "wine tamrix.exe") or "native".
set -u
stand_in=$1
dll=$2
shift 4
failures=0
. "$(dirname "$0")/../output_checks.sh"
rm -rf work
mkdir -p work/game/data work/game/date/180601 work/game/date/180715 work/game/date/180801
cd work || exit 1
cp "$stand_in" game/GAME.exe
cp "$dll" Tamrix.dll
echo plain >game/data/marker.txt
echo dated >game/date/180601/marker.txt
echo later >game/date/180801/marker.txt
echo beside >game/date/180601/markers.txt
echo misnamed >game/date/180715/markers.txt
printf '[System]\r\nLog=2\r\n' >game/Tamrix.ini

run 0 "$@" install game/GAME.exe --dll Tamrix.dll
(cd game && wine GAME.exe) >game.raw 2>&1
tr -d '\r' <game.raw >game.txt
grep -q '^marker: dated' game.txt || { echo "FAIL: the game did not get its dated marker"; sed 's/^/  | /' game.txt; failures=$((failures + 1)); }
tr -d '\r' <game/Tamrix.log >log.txt
grep -Eq '^route: 1918-07-01 open data.marker.txt -> date.180601.marker.txt$' log.txt ||
    { echo "FAIL: no route: line for data\\marker.txt in the module's log"; sed 's/^/  | /' log.txt; failures=$((failures + 1)); }

run 1 "$@" dates --timeline game
has '^  marker.txt: its own file until 1918-05-31; date.180601 1918-06-01 to 1918-07-31; date.180801 from 1918-08-01$' \
    '^The game asked for 1 file in game.Tamrix.log\.$' \
    '^  date.180715.markers.txt: the game never asked for markers.txt; nearest it asked for: data.marker.txt$' \
    '^  date.180601.markers.txt: the game never asked for markers.txt$'
lacks 'date.18....\\marker.txt: the game never asked'
lacks 'could date'

# A second game in the folder while the first runs: the first holds
# Tamrix.log, so the second, started a second later, writes Tamrix2.log,
# and asks for markers.txt too. The timeline reads the log of that last
# start, as tamrix status does, and says which it read.
rm -f game/stop game/stop.running
(cd game && wine GAME.exe --wait stop) >first.raw 2>&1 &
first=$!
tries=0
until [ -e game/stop.running ] || [ $tries -ge 600 ]; do sleep 0.1; tries=$((tries + 1)); done
sleep 1.2
(cd game && wine GAME.exe --open 'data\markers.txt') >second.raw 2>&1
touch game/stop
wait $first
if [ -e game/Tamrix2.log ]; then
    run 0 "$@" status game/GAME.exe
    has '^Tamrix2.log: game.Tamrix2.log$'
    run 0 "$@" dates --timeline game
    has '^The game asked for 2 files in game.Tamrix2.log\.$'
    lacks 'the game never asked for markers.txt'
else
    echo "FAIL: the second game in the folder wrote no Tamrix2.log"; ls game
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "all timeline log tests passed"
[ "$failures" -eq 0 ]
