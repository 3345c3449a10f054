#!/bin/sh
# The tree holds sources, tests, pages and scripts only: a file that git
# tracks outside those folders (a log of a run, a build of another commit)
# fails, named. At the root only the build's own files, the front page and
# git's and CI's.
set -eu
cd "$(dirname "$0")/../.."
strays=$(git ls-files | grep -v -E '^(src|tests|tools|bench|scripts|docs|cmake)/|^\.ci/|^(CMakeLists\.txt|CMakePresets\.json|Makefile|README\.md|\.gitignore)$' || true)
if [ -n "$strays" ]; then
    printf 'tracked outside the source, test, doc and script folders:\n%s\n' "$strays" >&2
    echo "tracked files: remove them (git rm) or move them where they belong" >&2
    exit 1
fi
echo "tracked files: all in the source, test, doc and script folders"
