# Sourced by the game tests: where Tamrix.dll's version is, and copies of it
# in another version.
#   version_signature FILE: the offset of the version resource's fixed part,
#   its signature BD 04 EF FE (the minor number 8 bytes on, the major 10,
#   the release number 14).
#   The last match: the module's code, which reads version resources, holds
#   the signature too, and the resources come after the code.
#   dll_copies SOURCE: older.dll (the minor number made 162), newer.dll (the
#   minor number made 164), previous.dll (the release number made 0, as the
#   releases before it carry: 1.163.0.0) and unversioned.dll (the signature
#   cleared).
version_signature() {
    LC_ALL=C grep -obUaP '\xBD\x04\xEF\xFE' "$1" | tail -n1 | cut -d: -f1
}
dll_copies() {
    signature=$(version_signature "$1")
    cp "$1" older.dll
    printf '\242' | dd of=older.dll bs=1 seek=$((signature + 8)) conv=notrunc 2>/dev/null
    cp "$1" newer.dll
    printf '\244' | dd of=newer.dll bs=1 seek=$((signature + 8)) conv=notrunc 2>/dev/null
    cp "$1" previous.dll
    printf '\000\000' | dd of=previous.dll bs=1 seek=$((signature + 14)) conv=notrunc 2>/dev/null
    cp "$1" unversioned.dll
    printf '\000\000\000\000' | dd of=unversioned.dll bs=1 seek="$signature" conv=notrunc 2>/dev/null
}
