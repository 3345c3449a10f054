#!/bin/sh
# The tool on settings files: values as the game's reader gives them (the
# native reader natively, the Windows one for tamrix.exe under Wine, against
# the same expectations), files it cannot take, and the warnings about
# settings that break or do nothing, in check and above fly's table. Run as
#   settings_check.sh [RUNNER] TOOL
# in a run directory of its own; RUNNER is e.g. "wine" for tamrix.exe.
set -u
failures=0

. "$(dirname "$0")/../output_checks.sh"

# No byte of the file reaches the terminal raw: no control characters but
# line breaks and tabs in the output.
printable() {
    if ! tr -d '\000-\010\013\014\016-\037\177' <out.raw | cmp -s - out.raw; then
        echo "FAIL: control characters in the output of the last command"
        failures=$((failures + 1))
    fi
}

# Number forms as the game reads them, with CR LF line breaks, and the same
# file in UTF-8 and UTF-16 (both byte orders) after a byte-order mark.
printf '[Gun]\r\nTamrixDT=99999999999\r\n[Wind]\r\nVelocity=0x10\r\nAngle=017\r\n[Engine]\r\nType=0b101\r\nB=0o17\r\nChances=12abc\r\nTemperature="-5"\r\nPressure=+700\r\n' >forms.ini
{ printf '\357\273\277'; cat forms.ini; } >forms-utf8.ini
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE forms.ini; } >forms-utf16le.ini
{ printf '\376\377'; iconv -f UTF-8 -t UTF-16BE forms.ini; } >forms-utf16be.ini
for file in forms.ini forms-utf8.ini forms-utf16le.ini forms-utf16be.ini; do
    run 1 "$@" check $file
    has "^ +TamrixDT +1215752191 +file " "^ +Velocity +16 +file " "^ +Angle +17 +file " "^ +Type +5 +file " \
        "^ +B +15 +file " "^ +Chances +12 +file " "^ +Temperature +-5 +file " "^ +Pressure +700 +file " \
        "line 2: TamrixDT = \"99999999999\" does not fit in 32 bits: the module reads 1215752191" \
        "line 5: Angle = \"017\" is read as the decimal 17" \
        "line 9: Chances = \"12abc\" is not a whole number: the module reads only the digits it starts with, here 12"
    # Where Windows' reader differs from Wine's, a warning of its own.
    case $file in
    forms-utf8.ini) has "^4 warnings:" "line 1: the file starts with a UTF-8 byte-order mark: on Windows" ;;
    forms-utf16be.ini) has "^4 warnings:" "UTF-16 big-endian: Wine reads it, but whether Windows does is not known" ;;
    *) has "^3 warnings:" ;;
    esac
    printable
done

# Notepad's files: a UTF-8 byte-order mark hides a section header on line 1
# from Windows' reader (not from Wine's); a mark before a blank line, a
# comment or a key hides nothing that counts.
while IFS='|' read -r text warned; do
    { printf '\357\273\277'; printf "$text"; } >marked.ini
    run 1 "$@" check marked.ini
    if [ -n "$warned" ]; then
        has "^  warning: line 1: the file starts with a UTF-8 byte-order mark: on Windows the game does not find the section $warned"
    else
        lacks "byte-order mark"
    fi
    run 0 "$@" fly --ini marked.ini --seed 1
    if [ -n "$warned" ]; then has "^warning: marked.ini: line 1: the file starts with a UTF-8 byte-order mark"; fi
done <<'EOF'
[Engine]\r\nType=3\r\nChances=50\r\n[Wind]\r\nVelocity=-1\r\n|\[Engine\] of line 1 \(Wine's reader does\), and every key in it takes its default there \(Type = 3 is 0, Chances = 50 is 20\)\. Save
[Engine]\nType=3\n[Engine]\nType=4\n[Wind]\nVelocity=-1\n|\[Engine\] of line 1 .*\(Type = 3 is 0\); the \[Engine\] of line 3 is read in its place
[Engine]\nType=0\n[Wind]\nVelocity=-1\n|\[Engine\] of line 1 \(Wine's reader does\), and every key in it takes its default there\. Save
\r\n[Engine]\r\nType=3\r\n[Wind]\r\nVelocity=-1\r\n|
; settings\n[Engine]\nType=3\n[Wind]\nVelocity=-1\n|
EOF

# A character beyond ASCII in a value is echoed as written: UTF-8 with or
# without a byte-order mark, UTF-16, or a byte of Windows-1252.
printf '[Engine]\nTemperature=15\302\260\n[W\303\251ather]\n' >degree.ini
{ printf '\357\273\277'; cat degree.ini; } >degree-mark.ini
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE degree.ini; } >degree-utf16.ini
iconv -f UTF-8 -t WINDOWS-1252 degree.ini >degree-1252.ini
for file in degree.ini degree-mark.ini degree-utf16.ini degree-1252.ini; do
    run 1 "$@" check $file
    has '^  warning: line 2: Temperature = "15°" is not a whole number' 'unknown section \[Wéather\]'
done

# Files check cannot take: a folder, a binary file, UTF-16 without a mark.
mkdir -p folder.ini
run 2 "$@" check folder.ini
has "folder.ini is a folder, not a settings file"
printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000\001\000' >picture.ini
run 2 "$@" check picture.ini
has "picture.ini is not a text file"
printable
iconv -f UTF-8 -t UTF-16LE forms.ini >no-mark.ini
run 2 "$@" check no-mark.ini
has "no-mark.ini is UTF-16 without a byte-order mark"
# A control character in a name is shown escaped.
printf '[Engine]\n\001Type=3\n' >control.ini
run 1 "$@" check control.ini
has 'unknown key \\x01Type in \[Engine\]'
printable

# fly: a folder or a missing file named with --ini is an error; no
# Tamrix.ini in the current folder flies the defaults, as the module does.
run 2 "$@" fly --ini folder.ini
has "folder.ini is a folder"
run 2 "$@" fly --ini Tamrix.ini
has "there is no Tamrix.ini"
run 0 "$@" fly --seed 1
has "No Tamrix.ini here: flying the module's defaults" "^Flying the built-in sortie with the module's defaults, seed 1$" \
    "^defaults: engine type 0, damage"

# A tamrix.ini in lower case is the Tamrix.ini the game reads, under Wine too.
rm -rf lower && mkdir lower && cd lower
printf '[Engine]\nType=4\n' >tamrix.ini
for words in check 'check TAMRIX.INI' 'fly --seed 1' 'fly --ini Tamrix.ini --seed 1'; do
    run 0 "$@" $words
    lacks "No Tamrix.ini here|there is no"
    case $words in check*) has "^ +Type +4 +file " ;; *) has "^Flying the built-in sortie with [Tt][Aa][Mm][Rr][Ii][Xx].[Ii][Nn][Ii], seed 1$" ;; esac
done
cd ..

# A file far larger than a settings file: start-up reads it, a reload does not.
{ printf '[Engine]\r\nA=70\r\n;'; head -c 70000 /dev/zero | tr '\0' x; printf '\r\n'; } >huge.ini
run 1 "$@" check huge.ini
has "^ +A +70 +file " "^  warning: the file is 68 KB, far more than a settings file holds: with \[System\] Reload=1 the game does not read it again while it runs \(it reads a file of up to 64 KB again\); start-up reads it whole"

# Settings that break or do nothing.
printf '[Engine]\nPressure=76\n' >pressure76.ini
run 1 "$@" check pressure76.ini
has "Pressure = 76 mmHg leaves no positive pressure by 35000 ft: it falls to 0 at 4795 ft"
printf '[Engine]\nPressure=560\n' >pressure560.ini
run 0 "$@" check pressure560.ini

printf '[Engine]\nTemperature=-210\n' >cold.ini
run 1 "$@" check cold.ini
has "Temperature = -210 leaves no positive absolute temperature aloft: the module falls back to 15"
printf '[Engine]\nTemperature=-209\n' >coldest.ini
run 0 "$@" check coldest.ini

printf '[Engine]\nChances=0\n' >chances0.ini
run 1 "$@" check chances0.ini
has "Chances = 0 is outside 1..100: the module takes 1, so wear stays on" "damage chance +0.01"

# Log: 0, 1 and 2 as they are, any other value taken as 1 with a warning.
for log in 0 1 2 3 -1; do
    printf '[System]\nLog=%s\n' "$log" >log$log.ini
    case $log in
    0 | 1 | 2)
        run 0 "$@" check log$log.ini
        has "^ +Log +$log +file +Tamrix.log: 0 none, 1 start-up report, 2 also every file request"
        ;;
    *)
        run 1 "$@" check log$log.ini
        has "warning: System Log = $log is not 0, 1 or 2: the module takes 1 \(the start-up report"
        ;;
    esac
done

# A and B each do something only for their own engine types.
for type in 0 1 2 3 4 5 9; do
    printf '[Engine]\nType=%s\nA=70\nB=30\n' $type >type$type.ini
    run 1 "$@" check type$type.ini
    case $type in 1 | 2 | 3) lacks "Engine A = 70" ;; *) has "Engine A = 70 does nothing with engine type $type" ;; esac
    case $type in 4 | 5) lacks "Engine B = 30" ;; *) has "Engine B = 30 does nothing with engine type $type" ;; esac
done

# Keys in the wrong section, near misses, '#' lines, a key without '='.
printf '[Engine]\nVelocity=20\nTpye=4\nChanses=30\n#Damage=0\nDamage\nDamage=0\n[Egnine]\nType=4\n' >misplaced.ini
run 1 "$@" check misplaced.ini
has "line 2: unknown key Velocity in \[Engine\]: it is ignored; Velocity belongs in \[Wind\]" \
    "line 3: unknown key Tpye in \[Engine\]: it is ignored \(did you mean Type\?\)" \
    "line 4: unknown key Chanses .*did you mean Chances\?" \
    "line 5: '#' does not start a comment here" \
    "line 6: Damage has no '=': the module takes the default 1, and a later Damage in \[Engine\] does not count" \
    "line 7: second Damage" "line 8: unknown section \[Egnine\].*did you mean \[Engine\]\?" \
    "^ +Damage +1 +default "

# Clean files check must not warn of, and their near neighbours that it
# must: Chances at both ends of its range and just beyond, comments after
# leading blanks, a section name written again in other letters.
while IFS='|' read -r text clean warning; do
    printf "$text" >case.ini
    run "$clean" "$@" check case.ini
    if [ "$clean" -eq 0 ]; then has "^No warnings\.$"; else has "$warning"; fi
    lacks "has no value"
done <<'EOF'
[Engine]\nType=4\nChances=100\n|0|
[Engine]\nChances=1\n|0|
[Engine]\nChances=101\n|1|Engine Chances = 101 is outside 1..100: the module takes 100$
[Engine]\n  ; a comment after blanks\n\t;and after a tab\nType=4\n|0|
[System]\nInfo=0\n[SYSTEM]\nDateDir=0\n|1|line 3: second section \[SYSTEM\]: only the first section of a name is read, this one is ignored
[engine]\nType=4\n[Engine]\nType=5\n|1|line 3: second section \[Engine\]
EOF
cp "$(dirname "$0")/../fixtures/type4.ini" .
run 0 "$@" check type4.ini
has "^No warnings\.$" "^ +Chances +100 +file "

# fly says what check says, above its table: a value taken as another.
printf '[Engine]\nType=1\nChances=300\n' >chances300.ini
run 0 "$@" fly --ini chances300.ini --vs pressure76.ini --seed 3
has "^warning: chances300.ini: Engine Chances = 300 is outside 1..100: the module takes 100" \
    "^warning: pressure76.ini: Engine Pressure = 76 mmHg leaves no positive pressure"
if ! sed -n '/^Flying/q;p' out.txt | grep -q "^warning: chances300.ini"; then
    echo "FAIL: the settings warnings do not stand above the table"; failures=$((failures + 1))
fi
run 0 "$@" fly --ini chances300.ini --runs 3 --seed 3
has "^warning: chances300.ini: Engine Chances = 300 is outside 1..100"

# Which of the file's settings a save while the game runs takes, and when
# ([System] Reload=1), as the module's own table says.
printf '[System]\nReload=1\nInfo=0\n[Wind]\nVelocity=5\n[Engine]\nType=3\nChances=30\n' >reload.ini
run 0 "$@" check reload.ini
has "^ +Reload +1 +file " "^Saved while the game runs, with \[System\] Reload=1 \(on in this file\):" \
    "^  taken at the next motion step +\[Wind\] Velocity, \[Engine\] Chances$" \
    "^  taken when your next aircraft is created +\[Engine\] Type$" \
    "^  need the game started again +\[System\] Info, \[System\] Reload$"
printf '[Wind]\nVelocity=5\n' >noreload.ini
run 0 "$@" check noreload.ini
has "with \[System\] Reload=1 \(off in this file: a save changes nothing until the game starts again\)" \
    "^  taken when your next aircraft is created +\(none of this file's\)$"

[ "$failures" -eq 0 ] && echo "all settings tests passed"
[ "$failures" -eq 0 ]
