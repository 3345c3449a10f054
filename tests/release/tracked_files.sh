#!/bin/sh
# The tree holds sources, tests, pages and scripts only: a file that git
# tracks outside those folders (a log of a run, a build of another commit)
# fails, named. At the root only the build's own files, the front page and
# git's and CI's. The filter is first tried on fixed lists of names: the
# strays it must refuse, and files of the tree it must take.
set -eu
cd "$(dirname "$0")/../.."

# The names read that lie outside the tree's folders.
strays() {
    grep -v -E '^(src|tests|tools|bench|scripts|docs|cmake)/|^\.ci/|^(CMakeLists\.txt|CMakePresets\.json|Makefile|README\.md|\.gitignore)$' || true
}

refused='build.log
Tamrix.log
TamrixCrash.log
dist/Tamrix.dll
dist/Tamrix.zip
build/win32/Tamrix.dll
build/earlier/4bbfbad/build/win32/Tamrix.dll
earlier/Tamrix.dll
Testing/Temporary/LastTest.log
notes.txt
README.md.orig
Makefile~
.README.md.swp
CMakeLists.txt.bak
srcs/main.cpp
src.bak/core/startup.cpp
docs.old/players-guide.md
tests2/release/tracked_files.sh
.ci.old/run
a/src/core/startup.cpp'
taken='src/core/startup.cpp
tests/release/tracked_files.sh
tests/tool/campaign/Tamrix.log
tools/tamrix/main.cpp
bench/engine_bench.cpp
scripts/fill-dist
docs/players-guide.md
cmake/host_image.cmake
.ci/run
CMakeLists.txt
CMakePresets.json
Makefile
README.md
.gitignore'
wrongly=$(printf '%s\n' "$refused" | while IFS= read -r name; do
    [ -n "$(printf '%s\n' "$name" | strays)" ] || printf '%s\n' "$name"
done)
if [ -n "$wrongly" ]; then
    printf 'tracked files: the check takes names it must refuse:\n%s\n' "$wrongly" >&2
    exit 1
fi
if [ -n "$(printf '%s\n' "$taken" | strays)" ]; then
    printf 'tracked files: the check refuses files of the tree:\n%s\n' "$(printf '%s\n' "$taken" | strays)" >&2
    exit 1
fi

strays=$(git ls-files | strays)
if [ -n "$strays" ]; then
    printf 'tracked outside the source, test, doc and script folders:\n%s\n' "$strays" >&2
    echo "tracked files: remove them (git rm) or move them where they belong" >&2
    exit 1
fi
echo "tracked files: all in the source, test, doc and script folders (the check refused $(printf '%s\n' "$refused" | wc -l) strays of its own list first)"
