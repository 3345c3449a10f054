# Thin front over the CMake presets. `make` builds both configurations and
# leaves what a user installs in dist/ (Tamrix.dll, the sample Tamrix.ini,
# tamrix.exe, INSTALL.txt, the two text files with Windows line endings,
# Tamrix.zip of the four, the native tool tamrix, and SHA256SUMS of them all);
# `make test` runs every test of both and the checks of the release.
.PHONY: all ship ship-win32 deps native win32 release test test-native test-win32 test-release fuzz bench bench-build demo clean

# The time the zip's entries carry: the commit's, so that the same commit
# gives the same zip.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
FILL_DIST = SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) ./scripts/fill-dist
# Where players send a crash report, which the release names (INSTALL.txt,
# tamrix status, the double click): make ship TAMRIX_REPORT_TO=PLACE. Empty,
# the release names none and says "wherever you got Tamrix"; fill-dist
# prints which. Given to the two builds that ship on every make, so that a
# make without it never ships the place of an earlier one.
TAMRIX_REPORT_TO ?=
REPORT_TO_OPTION = "-DTAMRIX_REPORT_TO=$(TAMRIX_REPORT_TO)"
# Wine in the build's own throwaway prefix.
WINE_ENV = WINEPREFIX=$(CURDIR)/build/win32/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

all: native win32 release
	$(FILL_DIST)

# What ships and nothing else (the DLL, tamrix.exe and the texts of the win32
# build, the release build of the native tool), into dist/; with -j2 the two
# builds run side by side. The reproducibility check builds this.
ship: ship-win32 release
	$(FILL_DIST)

ship-win32: deps
	cmake --preset win32 $(REPORT_TO_OPTION) >/dev/null
	cmake --build --preset win32 --target Tamrix tamrix tamrix_texts

deps:
	./scripts/install-deps

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native

win32: deps
	cmake --preset win32 $(REPORT_TO_OPTION) >/dev/null
	cmake --build --preset win32

# The native tool alone, optimised and without sanitizers, for dist/tamrix.
release: deps
	cmake --preset release $(REPORT_TO_OPTION) >/dev/null
	cmake --build --preset release

# The libFuzzer targets (clang, AddressSanitizer); make test runs each for a
# bounded time.
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

test: all fuzz bench-build
	ctest --preset native
	./tests/win32/wine_session.sh build/win32/wineprefix ctest --preset win32
	ctest --preset fuzz
	$(MAKE) --no-print-directory test-release

# The release as make leaves it (run after make): what dist/ ships, a second
# make that does nothing, and a second build elsewhere giving the same bytes;
# and the developer's guide on make bench against the bench's scripts.
test-release:
	./tests/release/tracked_files.sh
	./tests/release/bench_page.sh
	SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) ./tests/release/shipped_files.sh
	./tests/release/second_make.sh
	SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) ./tests/release/reproducible.sh

# The optimised native benchmark program alone (the bench preset's one
# target), built and not run: make test builds it too, so that it keeps
# building; the timing programs of make bench are part of the win32 build.
bench-build: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench

# The timings of scripts/bench under Wine and natively, each figure beside
# its reference as a ratio of the same run, and the time the bench took
# (from here, so that the builds it waits for count). With EARLIER=COMMIT
# the motion step, the routed open and the timeline are also timed against
# that commit's builds (scripts/earlier-build, under build/earlier/);
# EARLIER_DLL=PATH names an earlier Tamrix.dll instead (the timeline then
# has nothing to compare with). The optimised native benchmark program of
# bench/ is not run here: run build/bench/bench/tamrix_bench by hand.
ifneq ($(filter bench,$(MAKECMDGOALS)),)
BENCH_START := $(shell date +%s.%N)
endif
bench: win32 release
	set -e; dll="$(EARLIER_DLL)"; builds=; \
	  if [ -n "$(EARLIER)" ]; then builds=$$(./scripts/earlier-build "$(EARLIER)"); dll=$$builds/win32/Tamrix.dll; fi; \
	  TAMRIX_BENCH_START=$(BENCH_START) ./scripts/bench "$$dll" "$$builds"

# The demo sortie: the stand-in host flies dist/Tamrix.dll through the patched
# code under Wine, in a run directory of its own (it lays out date\ there).
demo: all
	[ -f build/win32/wineprefix/system.reg ] || $(WINE_ENV) sh -c 'wineboot -i && wineserver -w'
	rm -rf build/demo && mkdir -p build/demo
	cd build/demo && $(WINE_ENV) wine ../win32/tests/win32/demo_host.exe ../../dist/Tamrix.dll

clean:
	rm -rf build dist
