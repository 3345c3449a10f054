#!/bin/sh
# Lays out a campaign of a real size in FOLDER (a game's folder, made anew):
# 61 date directories, 60 of them a week apart from 3 September 1917 and one
# named 18O715 with a letter O, holding files of numbered families
# (plane01.dat ... plane60.dat, squad01.ini ... squad40.ini, map01.dat ...
# map30.dat, sound01.wav ... sound20.wav), most in every directory, some
# the same bytes as the copy before them; the game's own files of every
# name; and a Tamrix.log of [System] Log=2 whose route: lines ask for part of
# each family, a file the campaign does not date, one that is missing and a
# search. Three copies are misspelt (plnae12.dat, sqaud05.ini, map07s.dat)
# in directories that lack the name meant; plane3.dat beside plane03.dat and
# squad70.ini are names of a family, not misspellings. Drawn by a fixed
# generator: every run lays out the same.
#   campaign_tree.sh FOLDER
set -eu
folder=$1
rm -rf "$folder"
mkdir -p "$folder/data" "$folder/sounds" "$folder/date"
cd "$folder"
awk '
function next_random() { seed = (seed * 16807) % 2147483647; return seed }
function pick(n) { return next_random() % n }
function leap(y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 }
function month_days(y, m) { return m == 2 ? 28 + leap(y) : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31 }
# The YYMMDD name of the day COUNT days after Y-M-D.
function after(y, m, d, count) {
    while (count-- > 0) if (++d > month_days(y, m)) { d = 1; if (++m > 12) { m = 1; y++ } }
    return sprintf("%02d%02d%02d", y - 1900, m, d)
}
function file(path, text) { print text > path; close(path) }
function family(stem, count, extension, where,    i) {
    for (i = 1; i <= count; i++) { names[n] = sprintf("%s%02d.%s", stem, i, extension); folder_of[n++] = where }
}
BEGIN {
    seed = 1917
    n = 0
    family("plane", 60, "dat", "data"); family("squad", 40, "ini", "data")
    family("map", 30, "dat", "data"); family("sound", 20, "wav", "sounds")
    for (k = 0; k < n; k++) file(folder_of[k] "/" names[k], "own " names[k])
    file("data/pilots.txt", "own pilots"); file("data/weather.txt", "own weather")
    dirs = ""
    for (i = 0; i < 60; i++) { dir[i] = "date/" after(1917, 9, 3, i * 7); dirs = dirs " " dir[i] }
    system("mkdir -p" dirs " date/18O715")
    # Each directory holds most of the names; a copy now and then is the
    # same as the one before it.
    for (i = 0; i < 60; i++)
        for (k = 0; k < n; k++) {
            if (pick(100) >= 98) continue
            if (dir[i] == "date/171015" && names[k] == "plane12.dat") continue
            if (dir[i] == "date/180304" && names[k] == "squad05.ini") continue
            if (dir[i] == "date/180506" && names[k] == "map07.dat") continue
            text = last[k] != "" && pick(12) == 0 ? last[k] : dir[i] " " names[k]
            file(dir[i] "/" names[k], text); last[k] = text; held[i, k] = 1
        }
    file("date/171015/plnae12.dat", "meant for plane12.dat")
    file("date/180304/sqaud05.ini", "meant for squad05.ini")
    file("date/180506/map07s.dat", "meant for map07.dat")
    file("date/170917/plane3.dat", "a plane of its own")
    file("date/180107/squad70.ini", "a squadron of its own")
    file("date/18O715/plane20.dat", "a letter O"); file("date/18O715/map05.dat", "a letter O")

    # What the game asked for in one start: part of each family.
    logfile = "Tamrix.log"
    printf "Tamrix 1.163.1.0 2026-12-24 16:30:05 C:\\Games\\My Sim\\GAME.exe pid 1234 start-up 41 ms\r\n" > logfile
    printf "host: fits\r\nsetting: [System] Log=2 (file)\r\n" > logfile
    printf "dates: 61 date directories listed; default campaign day 1918-07-01\r\n" > logfile
    for (k = 0; k < n; k++) {
        if (names[k] ~ /^plane/ && names[k] > "plane45.dat") continue
        if (names[k] ~ /^squad/ && names[k] > "squad07.ini") continue
        # What the module gave it on 1 July 1918 (date/180701 is the 44th).
        got = "its own file"
        for (i = 43; i >= 0; i--) if ((i, k) in held) { got = dir[i] "/" names[k]; gsub(/\//, "\\", got); break }
        printf "route: 1918-07-01 open %s\\%s -> %s\r\n", folder_of[k], names[k], got > logfile
    }
    printf "route: 1918-07-01 open data\\pilots.txt -> its own file\r\n" > logfile
    printf "route: 1918-07-01 open data\\nosuch.dat -> file not found (2)\r\n" > logfile
    printf "route: 1918-07-01 search data\\*.dat -> its own file\r\n" > logfile
    close(logfile)
}'
