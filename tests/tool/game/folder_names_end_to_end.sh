#!/bin/sh
# The game in folders and under executable names of letters outside ASCII,
# by both tools: host, install, check, fly, dates, the game started with the
# module (whose Tamrix.log is read back), status, dates --timeline with its
# SVG, status and the timeline of the game under Program Files with its
# VirtualStore, an
# update of an older Tamrix.dll (kept beside it, its SHA-256 recorded), run
# and uninstall. A
# table of names: each row is the locale Wine runs in (its ANSI code page
# follows it), the folder, the executable, and a letter the host's request
# names a file by. A Cyrillic name needs the code page 1251 of a Russian
# locale, made here when the system lacks it; without one that row is
# skipped and says so. The last row is a name the code page lacks: the tools
# and the module still find their files, but the host cannot name one.
# Run as
#   folder_names_end_to_end.sh STAND_IN_GAME TAMRIX_DLL OTHER_DLL KIND TOOL...
# in a run directory of its own, with the Wine environment set.
set -u
stand_in=$1
dll=$2
kind=$4
shift 4
failures=0
. "$(dirname "$0")/../output_checks.sh"
. "$(dirname "$0")/game_folder.sh"
rm -rf work
mkdir work
cd work || exit 1
cp "$stand_in" original.exe
. "$(dirname "$0")/dll_copies.sh"
dll_copies "$dll"

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A Russian locale for Wine, from the system's or made from its sources.
russian=""
if locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
    russian=ru_RU.UTF-8
elif mkdir -p locales && { localedef -i ru_RU -f UTF-8 "$PWD/locales/ru_RU.UTF-8" >/dev/null 2>&1;
    [ -f locales/ru_RU.UTF-8/LC_CTYPE ]; }; then
    russian=ru_RU.UTF-8
    export LOCPATH="$PWD/locales"
fi

# LOCALE|CODE PAGE|FOLDER|EXECUTABLE|LETTER (a letter the code page lacks:
# CODE PAGE is "-").
cases="C.UTF-8|1252|Spiele Ü|SPIEL_Ü.exe|Ü
C.UTF-8|1252|Café é|café.exe|é
C.UTF-8|1252|Straße ß|GROß.EXE|ß
ru_RU.UTF-8|1251|Игры|ИГРА.exe|ж
C.UTF-8|-|Игры в 1252|ИГРА.exe|ж"

# in_locale COMMAND...: the tool with the row's locale (Wine's code page
# follows it).
in_locale() { env LC_ALL="$locale" "$@"; }

# Windows' VirtualStore of a game under Program Files, laid out in the Wine
# prefix, in a folder of this run's own there (the prefix is the suite's).
programs="$WINEPREFIX/drive_c/Program Files (x86)"
place="Tamrix folder names $kind${TAMRIX_TEST_OLDER_WINDOWS:+ older windows}"
local_app_data=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -n "$local_app_data" ] || fail "Wine gives no LOCALAPPDATA"

printf '%s\n' "$cases" >cases.txt
while IFS='|' read -r locale code_page folder exe letter; do
    if [ "$locale" = ru_RU.UTF-8 ] && [ -z "$russian" ]; then
        echo "SKIP: $folder/$exe: no Russian locale here, nor its sources to make one (localedef)"
        continue
    fi
    echo "== $folder/$exe ($locale)"
    game_folder=$folder
    game_exe=$exe
    rm -rf "$folder" "dist $letter"
    mkdir -p "$folder/data" "$folder/date/180601" "dist $letter"
    cp original.exe "$folder/$exe"
    cp "$dll" "dist $letter/Tamrix.dll"
    echo plain >"$folder/data/marker.txt"
    echo dated >"$folder/date/180601/marker.txt"
    echo "plain $letter" >"$folder/data/$letter.dat"
    echo "dated $letter" >"$folder/date/180601/$letter.dat"
    request="data\\$letter.dat"

    run 0 in_locale "$@" host "$folder/$exe"
    has "^$folder.$exe: [0-9]+ bytes" "^Fits: "
    run 0 in_locale "$@" install "$folder/$exe" --dll "dist $letter/Tamrix.dll"
    has "$folder.$exe now loads Tamrix.dll" "copied $folder.Tamrix.dll" "copied the sample $folder.Tamrix.ini"
    cmp -s "$folder/$exe.tamrix-backup" original.exe || fail "$folder: install kept no backup"
    sed -i 's/^Log=.*/Log=2\r/' "$folder/Tamrix.ini"
    run 0 in_locale "$@" check "$folder/Tamrix.ini"
    has "^Settings of $folder.Tamrix.ini" "Log +2 +file"
    run 0 in_locale "$@" fly --ini "$folder/Tamrix.ini" --seed 1 --csv "$folder/flight.csv"
    has "^Flying .* $folder.Tamrix.ini"
    [ -s "$folder/flight.csv" ] || fail "$folder: fly wrote no CSV"

    # What dates says the host gets, and what the module gives it.
    run 0 in_locale "$@" dates "$folder" "$request"
    if [ "$code_page" = - ] && [ "$kind" = exe ]; then
        has "data.$letter\.dat +its own file"
    else
        has "data.$letter\.dat +date.180601.$letter\.dat"
    fi
    said=$(grep -o 'its own file\|date.180601.[^ ]*\.dat' out.txt | head -n1)
    (export LC_ALL="$locale" && play --open "$request")
    if [ "$code_page" != - ] && ! grep -q "^code page: $code_page$" out.txt; then
        fail "$folder: Wine under $locale has $(grep '^code page' out.txt), not $code_page"
    fi
    with_module
    tr -d '\r' <"$folder/Tamrix.log" >log.txt
    for line in "^Tamrix 1\.163\.[0-9]*\.0 .* Z:.*.$folder.$exe pid " "^settings: Z:.*.$folder.Tamrix\.ini$" \
        "^module: $exe Z:.*.$folder.$exe" "^module: Tamrix\.dll Z:.*.$folder.Tamrix\.dll"; do
        grep -q -- "$line" log.txt || fail "$folder: no line of Tamrix.log matches /$line/"
    done
    if [ "$code_page" = - ]; then
        # The host's request holds the letter as the code page has none:
        # no file of that name, dated or not.
        has "^opened .*: \(cannot open "
        grep -q "^route: 1918-07-01 open data.?\.dat -> invalid name (123)$" log.txt ||
            fail "$folder: Tamrix.log's route line: $(grep '^route: .*\.dat' log.txt | grep -v marker)"
    else
        has ": dated $letter$"  # after the request in the code page's bytes
        routed=$(sed -n "s/^route: 1918-07-01 open data.$letter\.dat -> //p" log.txt)
        [ "$routed" = "date\\180601\\$letter.dat" ] || fail "$folder: the module gave the host '$routed'"
        [ "$said" = "$routed" ] || fail "$folder: dates says '$said', the module gave the host '$routed'"
    fi

    run 0 in_locale "$@" status "$folder"
    has "^Game: $folder.$exe" "^Tamrix.dll: $folder.Tamrix.dll" "^Tamrix.ini: $folder.Tamrix.ini" \
        "the game last started with the module on .*$folder.$exe" "it read Z:.*$folder.Tamrix\.ini" "^All is well"
    lacks "that was|!"

    # The timeline of the folder's copies against the requests of its
    # Tamrix.log, and its picture written into the folder. Where the code
    # page lacks the letter, tamrix.exe finds no copy the module could list
    # (as dates above), and the native tool one the game never asked for.
    named="marker.txt $letter.dat"
    timeline_status=0
    if [ "$code_page" = - ]; then
        [ "$kind" = exe ] && named=marker.txt || timeline_status=1
    fi
    rm -f "$folder/timeline.svg"
    run "$timeline_status" in_locale "$@" dates --timeline "$folder" --svg "$folder/timeline.svg"
    has "^Which copy the host gets from $folder.date," "^The game asked for 2 files in $folder.Tamrix\.log"
    for name in $named; do
        grep -q "^  $name: its own file until 1918-05-31; date.180601 from" out.txt ||
            fail "$folder: the timeline has no line of $name"
        grep -qF ">$name<" "$folder/timeline.svg" 2>/dev/null || fail "$folder: timeline.svg does not show $name"
    done

    # The game under Program Files, a Tamrix.ini and its Tamrix.log in
    # Windows' VirtualStore, in the folder of the row's name there (laid out
    # in the Wine prefix, whose LOCALAPPDATA tamrix.exe gets; the native
    # tool is given the same).
    store="$local_app_data/VirtualStore/Program Files (x86)/$place/$folder"
    rm -rf "$programs/$place/$folder" "$store"
    mkdir -p "$programs/$place" "$store"
    cp -r "$folder" "$programs/$place/"
    printf '[Engine]\r\nType=9\r\n' >"$store/Tamrix.ini"
    mv "$programs/$place/$folder/Tamrix.log" "$store/"
    # From the game's own folder, whose full path comes from the system.
    work=$PWD
    cd "$programs/$place/$folder" || exit 1
    run 1 in_locale env LOCALAPPDATA="$local_app_data" "$@" status .
    has "^Tamrix.ini: .*VirtualStore.Program Files \(x86\).$place.$folder.Tamrix\.ini$" \
        "warning: Engine Type = 9 is above 5" \
        "^Tamrix.log: .*VirtualStore.Program Files \(x86\).$place.$folder.Tamrix\.log$" \
        "it read Z:.*$folder.Tamrix\.ini"
    # The timeline of what the game lists and reads: a date directory of the
    # store's alone, a copy of the store's in place of the folder's, and the
    # requests of the store's Tamrix.log; the chart marks the store's copies.
    mkdir -p "$store/date/180601" "$store/date/180701"
    echo "stored" >"$store/date/180601/marker.txt"
    echo "stored later" >"$store/date/180701/marker.txt"
    run 1 in_locale env LOCALAPPDATA="$local_app_data" "$@" dates --timeline . --svg store.svg
    has "^  marker\.txt: its own file until 1918-05-31; date.180601 1918-06-01 to 1918-06-30; date.180701 from 1918-07-01$" \
        "^  copies the game reads from Windows' VirtualStore: 2 \(date.180601.marker\.txt and date.180701.marker\.txt\)" \
        "^  date.180601.marker\.txt: the VirtualStore's copy, in place of the date folder's$" \
        "^  date.180701.marker\.txt: the VirtualStore's copy, which the game folder lacks$" \
        "^Copies the game reads from Windows' VirtualStore \(2\):$" \
        "^  They are in .*VirtualStore.Program Files \(x86\).$place.$folder.date: move what you want" \
        "^The game asked for 2 files in .*VirtualStore.Program Files \(x86\).$place.$folder.Tamrix\.log"
    [ "$(grep -c 'class="virtualstore"' store.svg 2>/dev/null)" = 2 ] ||
        fail "$folder: store.svg does not mark the VirtualStore's two copies"
    cd "$work" || exit 1
    rm -rf "$programs/$place" "$local_app_data/VirtualStore/Program Files (x86)/$place"

    # An update of an older Tamrix.dll: the one replaced kept beside it, and
    # the record of the copy's SHA-256 written anew, by which uninstall
    # removes it below.
    cp older.dll "$folder/Tamrix.dll"
    run 0 in_locale "$@" install "$folder/$exe" --dll "dist $letter/Tamrix.dll"
    has "updated $folder.Tamrix.dll from version 1\.162\.1\.0 to version 1\.163\.1\.0"
    cmp -s "$folder/Tamrix.dll.1.162.1.0.tamrix-backup" older.dll || fail "$folder: the update kept no older Tamrix.dll"
    cmp -s "$folder/Tamrix.dll" "dist $letter/Tamrix.dll" || fail "$folder: the update did not put in the new Tamrix.dll"
    (cd "$folder" && tr -d '\r' <Tamrix.dll.tamrix-sha256 | sha256sum --check --status) ||
        fail "$folder: the record of the Tamrix.dll copied is not its SHA-256"

    run 0 in_locale "$@" uninstall "$folder/$exe"
    has "$folder.$exe is the original again" "removed $folder.Tamrix.dll" \
        "kept $folder.Tamrix.dll.1.162.1.0.tamrix-backup: the Tamrix.dll that updates replaced; delete it yourself"
    cmp -s "$folder/$exe" original.exe || fail "$folder: uninstall did not give back the original"

    # run, with the DLL beside the game and from a folder of such a name
    # (tamrix.exe only).
    if [ "$kind" = exe ]; then
        cp "dist $letter/Tamrix.dll" "$folder/"
        run 0 in_locale "$@" run "$folder/$exe"
        with_module
        grep -q "^module: Tamrix\.dll Z:.*.$folder.Tamrix\.dll" "$folder/Tamrix.log" ||
            fail "$folder: run did not load the Tamrix.dll beside the game"
        rm "$folder/Tamrix.dll"
        run 0 in_locale "$@" run --dll "dist $letter/Tamrix.dll" "$folder/$exe"
        with_module
        # By its short name where the code page lacks a letter of its folder.
        grep -qi "^module: Tamrix\.dll Z:.*\\\\dist[^\\\\]*\\\\Tamrix\.dll" "$folder/Tamrix.log" ||
            fail "$folder: run did not load dist $letter/Tamrix.dll: $(grep -a '^module: Tamrix' "$folder/Tamrix.log")"
    else
        run 2 in_locale "$@" run "$folder/$exe"
        has "use tamrix.exe"
    fi
done <cases.txt

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all folder-name checks passed"
