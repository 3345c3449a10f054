#!/usr/bin/env bash
# What make leaves in dist/, as a player gets it: SHA256SUMS that checks,
# Tamrix.zip holding the four Windows files as they are in dist/ with the
# time SOURCE_DATE_EPOCH gives, the DLL stripped and without time stamps,
# its debug information beside the build matching it, no build path in any
# shipped file, and the player's guide's `host` example the real output on the
# stand-in game.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
[ -f dist/SHA256SUMS ] || { echo "shipped files: dist/ is not filled: run make first" >&2; exit 1; }
zipped=(Tamrix.dll Tamrix.ini tamrix.exe INSTALL.txt)
shipped=("${zipped[@]}" Tamrix.zip tamrix)
objdump=i686-w64-mingw32-objdump
failures=0
# grep -c reads all its input: with pipefail, grep -q that stops early would
# fail the command that feeds it.
has() { grep -c "$@" >/dev/null; }
fail() { echo "shipped files: $*" >&2; failures=$((failures + 1)); }

# SHA256SUMS names every shipped file, and each checks.
listed=$(awk '{print $2}' dist/SHA256SUMS | tr '\n' ' ')
[ "$listed" = "${shipped[*]} " ] || fail "SHA256SUMS lists '$listed', not '${shipped[*]}'"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not check"

# INSTALL.txt names the release's version, as the DLL's file properties do.
release=$(sed -n 's/^#define TAMRIX_RELEASE \([0-9][0-9]*\)$/\1/p' src/tamrix_version.h)
head -n1 dist/INSTALL.txt | has "^Tamrix 1\.163\.$release\.0: " || fail "INSTALL.txt's heading does not name 1.163.$release.0"
has -F "@TAMRIX_VERSION@" dist/INSTALL.txt && fail "INSTALL.txt holds @TAMRIX_VERSION@ where the version goes"

# The counts the pages state of what ships, lines run together: "each of
# the N files" SHA256SUMS lists, "the (same) N files" of the zip, "the N
# fuzz targets" make test runs.
number() { case $1 in two) echo 2 ;; three) echo 3 ;; four) echo 4 ;; five) echo 5 ;; six) echo 6 ;; seven) echo 7 ;; *) echo "$1" ;; esac; }
fuzz_targets=$(grep -c '^add_test(NAME fuzz\.' tests/fuzz/CMakeLists.txt)
counts=0
while read -r what said; do
  counts=$((counts + 1))
  case $what in
    listed) expected=${#shipped[@]} ;;
    zipped) expected=${#zipped[@]} ;;
    fuzz) expected=$fuzz_targets ;;
  esac
  [ "$(number "$said")" = "$expected" ] || fail "a page says $said of what is $expected ($what)"
done < <(cat README.md docs/*.md | tr -s ' \n' '  ' |
         grep -o -E "(each of )?the (same )?(two|three|four|five|six|seven|[0-9]+) (files|fuzz targets)" |
         sed -E -e 's/^each of the ([a-z0-9]+) files$/listed \1/' -e 's/^the (same )?([a-z0-9]+) files$/zipped \2/' \
                -e 's/^the ([a-z0-9]+) fuzz targets$/fuzz \1/' | grep -E '^(listed|zipped|fuzz) ')
[ "$counts" -ge 5 ] || fail "the pages' counts of the files and fuzz targets: $counts found"

# The zip: the four files in their order, the bytes of dist/, the fixed time.
names=$(zipinfo -1 dist/Tamrix.zip | tr '\n' ' ')
[ "$names" = "${zipped[*]} " ] || fail "Tamrix.zip holds '$names', not '${zipped[*]}'"
for file in "${zipped[@]}"; do
  unzip -p dist/Tamrix.zip "$file" | cmp -s - "dist/$file" || fail "$file in Tamrix.zip is not dist/$file"
done
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}
[ -n "$epoch" ] && [ "$epoch" -ge 315532800 ] || epoch=315532800
# A zip holds even seconds: an odd one is taken either way.
expected="$(TZ=UTC0 date -d "@$((epoch - epoch % 2))" +%Y%m%d.%H%M%S) $(TZ=UTC0 date -d "@$((epoch + epoch % 2))" +%Y%m%d.%H%M%S)"
zipinfo -T -l dist/Tamrix.zip | awk '$1 ~ /^[-d]/ {print $(NF-1), $NF}' | while read -r stamp file; do
  case " $expected " in *" $stamp "*) ;; *) echo "shipped files: $file in Tamrix.zip dated $stamp, not $expected" >&2; exit 1 ;; esac
done || failures=$((failures + 1))

# No link time in the PE headers: the file header's and the export directory's.
pe_time() { od -An -tu4 -j "$(( $(od -An -tu4 -j 60 -N4 "$1") + 8 ))" -N4 "$1" | tr -d ' '; }
for file in Tamrix.dll tamrix.exe; do
  [ "$(pe_time "dist/$file")" = 0 ] || fail "$file carries a link time in its PE header"
done
$objdump -p dist/Tamrix.dll | has '^Time/Date stamp[[:space:]]*0$' || fail "Tamrix.dll's export directory carries a time"

# Stripped: no debug sections, no symbol table.
$objdump -h dist/Tamrix.dll | has '\.debug' && fail "Tamrix.dll ships debug sections"
$objdump -t dist/Tamrix.dll | has '^\[' && fail "Tamrix.dll ships a symbol table"

# A crash address in the shipped DLL reads as a function and line from the
# debug information beside the build: getVersion's exported address.
debug=build/win32/Tamrix.dll.debug
if [ -f "$debug" ]; then
  exports=$($objdump -p dist/Tamrix.dll)
  index=$(printf '%s\n' "$exports" | sed -n 's/^\t\[ *\([0-9]*\)\] getVersion$/\1/p')
  rva=$(printf '%s\n' "$exports" | sed -n "s/^\t\[ *$index\] +base\[ *[0-9]*\] \([0-9a-f]*\) Export RVA$/\1/p")
  base=$(printf '%s\n' "$exports" | sed -n 's/^ImageBase[[:space:]]*\([0-9a-f]*\)$/\1/p')
  where=$(i686-w64-mingw32-addr2line -f -e "$debug" "$(printf '0x%x' $((0x$base + 0x$rva)))" | tr '\n' ' ')
  case "$where" in getVersion*version.cpp:[0-9]*) ;; *) fail "getVersion's address reads as '$where' in $debug" ;; esac
  # The README's recipe names the function the crash report names at every
  # address of the motion hook's first 96 bytes, inlined code among them
  # (whose helpers read as ??): the last line for each address is the
  # function's own.
  index=$(printf '%s\n' "$exports" | sed -n 's/^\t\[ *\([0-9]*\)\] updateLinearMotion$/\1/p')
  rva=$(printf '%s\n' "$exports" | sed -n "s/^\t\[ *$index\] +base\[ *[0-9]*\] \([0-9a-f]*\) Export RVA$/\1/p")
  addresses=$(for offset in $(seq 0 95); do printf '0x%x ' $((0x$base + 0x$rva + offset)); done)
  i686-w64-mingw32-addr2line -a -p -f -C -i -e "$debug" $addresses | awk '
    /^0x/ { if (last != "" && last !~ /updateLinearMotion.* at .*motion\.cpp:[0-9]+$/) bad = bad "\n  " last
            last = $0; next }
    { last = $0 }
    END { if (last !~ /updateLinearMotion.* at .*motion\.cpp:[0-9]+$/) bad = bad "\n  " last
          if (bad != "") { print "the README recipe does not name updateLinearMotion:" bad; exit 1 } }' >&2 ||
    fail "addr2line -p -f -C -i on the motion hook's addresses"
else
  fail "no $debug beside the build"
fi

# Built without exceptions, the DLL links none of the runtime's throwing or
# unwinding: a library call that can throw (a view's substr, a container's
# at) would bring them in, with the threads library behind them and its
# imports Windows XP lacks.
if [ -f "$debug" ]; then
  # No match is the good case: grep then exits 1, which must not end the script.
  thrown=$($objdump -t "$debug" | { grep -oE '(__cxa_throw|__cxa_allocate_exception|__throw_[a-z_]+|_Unwind_[A-Za-z]+)' || true; } |
           sort -u | tr '\n' ' ')
  [ -z "$thrown" ] || fail "Tamrix.dll links the runtime's exceptions: $thrown"
fi

# The stripped DLL still names its own functions for the crash report: in
# the table it carries (.tmxfn), each function export's address is the start
# of the function of that name.
table=$(mktemp)
i686-w64-mingw32-objcopy -O binary -j .tmxfn dist/Tamrix.dll "$table"
$objdump -p dist/Tamrix.dll | perl -e '
  open(my $in, "<:raw", $ARGV[0]) or die; my $t = do { local $/; <$in> };
  my ($magic, $count) = unpack("a4V", $t);
  die "no function table\n" unless $magic eq "TMXF" && $count > 0;
  my %named;
  for my $i (0 .. $count - 1) {
    my ($rva, $at) = unpack("VV", substr($t, 8 + 8 * $i, 8));
    $named{$rva} = unpack("Z*", substr($t, $at)) if $at;
  }
  my (%rva, %name);
  while (<STDIN>) {
    $rva{$1} = hex($2) if /^\t\[ *(\d+)\] \+base\[ *\d+\] ([0-9a-f]+) Export RVA$/;
    $name{$1} = $2 if /^\t\[ *(\d+)\] (\w+)$/;
  }
  my @wrong = grep { ($named{$rva{$_} // -1} // "") ne $name{$_} }
              grep { $name{$_} =~ /^(updateLinearMotion|displayInfo|shouldUnjam|RoutedCreateFileA|computeAirDensity|getVersion)$/ } keys %name;
  die "not named so in the table: @name{@wrong}\n" if @wrong || keys(%name) < 6;
  # Nor does the function before them take in the stack probe or the import thunks.
  my @names = values %named;
  die "no ___chkstk_ms or import thunk in the table\n"
    unless (grep { $_ eq "___chkstk_ms" } @names) && (grep { $_ eq "_snprintf (import thunk)" } @names);
' "$table" || fail "Tamrix.dll's function table does not name its exports, the stack probe and the import thunks"
# Each import thunk and the stack probe has an entry of its own at its
# address, by the symbols of the debug information, so that an address in
# one is not read as the end of the function before it.
if [ -f "$debug" ]; then
  $objdump -h -p "$debug" | cat - <(echo TABLE) <($objdump -t "$debug") | perl -e '
    open(my $in, "<:raw", $ARGV[0]) or die; my $t = do { local $/; <$in> };
    my ($magic, $count) = unpack("a4V", $t);
    my %named;
    for my $i (0 .. $count - 1) {
      my ($rva, $at) = unpack("VV", substr($t, 8 + 8 * $i, 8));
      $named{$rva} = $at ? unpack("Z*", substr($t, $at)) : "";
    }
    my ($base, $text, $symbols, %imported, %labels);
    while (<STDIN>) {
      if (/^TABLE$/) { $symbols = 1; next }
      if (!$symbols) {
        $base = hex($1) if /^ImageBase\s+([0-9a-fA-F]+)/;
        $text = hex($1) if /^\s*\d+\s+\.text\s+[0-9a-f]+\s+([0-9a-f]+)/;
        next;
      }
      $imported{$1} = 1 if /\(ty\s+0\)\(scl\s+2\) \(nx \d+\) 0x[0-9a-f]+ __imp_(\S+)$/;
      $labels{$2} = hex($1) if /\(sec\s+1\)\(fl 0x00\)\(ty\s+0\)\(scl\s+2\) \(nx \d+\) 0x([0-9a-f]+) (\S+)$/;
    }
    die "no image base or .text in the debug information\n" unless defined $base && defined $text;
    my (@wrong, $thunks);
    for my $label (sort keys %labels) {
      my $want;
      if ($label eq "___chkstk_ms") { $want = $label }
      elsif ($imported{$label}) { ($want = $label) =~ s/^_//; $want =~ s/@\d+$//; $want .= " (import thunk)"; $thunks++ }
      else { next }
      my $rva = $text - $base + $labels{$label};
      push @wrong, sprintf("%s at 0x%X (the table: %s)", $want, $rva, $named{$rva} // "no entry")
        unless ($named{$rva} // "") eq $want;
    }
    die "no import thunk among the symbols\n" unless $thunks;
    die scalar(@wrong) . " without an entry of its own: " . join("; ", @wrong[0 .. ($#wrong < 4 ? $#wrong : 4)]) .
        (@wrong > 5 ? "; ..." : "") . "\n" if @wrong;
  ' "$table" || fail "Tamrix.dll's function table lacks an entry of its own for an import thunk or the stack probe"
fi
rm -f "$table"

# No path of the build in what ships, as bytes or as UTF-16.
for file in "${shipped[@]}"; do
  if grep -q -a -F "$root" "dist/$file" || strings -a -el "dist/$file" | has -F "$root"; then
    fail "dist/$file holds the build's path $root"
  fi
done
for file in "${zipped[@]}"; do
  unzip -p dist/Tamrix.zip "$file" | has -a -F "$root" && fail "$file in Tamrix.zip holds the build's path $root"
done

# The player's guide's `host` example is what the release's tool says of
# the stand-in game, every line of it (tests/tool/page_examples.sh, which
# first makes sure it refuses the example with text added to a line).
game=build/win32/tests/tool/stand_in_game.exe
if [ -f "$game" ]; then
  examples=$(mktemp -d "${TMPDIR:-/tmp}/tamrix-page-examples.XXXXXX")
  (cd "$examples" && EXAMPLES=stand_in_game sh "$root/tests/tool/page_examples.sh" "$root/$game" \
     "$root/build/win32/Tamrix.dll" - native "$root/dist/tamrix") >"$examples.log" 2>&1 ||
    { sed 's/^/  /' "$examples.log" >&2; fail "the player's guide's host example is not what dist/tamrix host says"; }
  rm -rf "$examples" "$examples.log"
else
  fail "no $game to check the player's guide's host example on"
fi

[ $failures -eq 0 ] || exit 1
echo "shipped files: as they should be"
