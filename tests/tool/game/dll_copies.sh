# Sourced by the game tests: copies of Tamrix.dll in another version.
#   dll_copies SOURCE: older.dll (the fixed file version's minor part, after
#   the resource's signature BD 04 EF FE, made 162) and unversioned.dll (the
#   signature cleared). The last match: the module's code, which reads
#   version resources, holds the signature too, and the resources come
#   after the code.
dll_copies() {
    signature=$(LC_ALL=C grep -obUaP '\xBD\x04\xEF\xFE' "$1" | tail -n1 | cut -d: -f1)
    cp "$1" older.dll
    printf '\242' | dd of=older.dll bs=1 seek=$((signature + 8)) conv=notrunc 2>/dev/null
    cp "$1" unversioned.dll
    printf '\000\000\000\000' | dd of=unversioned.dll bs=1 seek="$signature" conv=notrunc 2>/dev/null
}
