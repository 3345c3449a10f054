# Thin front over the CMake presets. `make` builds both configurations and
# leaves what a user installs in dist/; `make test` runs every test of both.
.PHONY: all deps native win32 fuzz test test-native test-win32 bench clean

all: native win32
	mkdir -p dist
	cp build/win32/Tamrix.dll dist/

deps:
	./scripts/install-deps

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native

win32: deps
	cmake --preset win32 >/dev/null
	cmake --build --preset win32

# The libFuzzer targets (clang, AddressSanitizer); make test runs each for a
# bounded time.
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

test: all fuzz
	ctest --preset native
	ctest --preset win32
	ctest --preset fuzz

# Native Google Benchmarks, then the Wine timing loops: the motion stub,
# routed against plain CreateFileA (in a run directory, where it makes its
# date directories), and the same with the index in view, over a tree of
# 1024 directories of 200 files made natively.
bench: deps win32
	cmake --preset bench >/dev/null
	cmake --build --preset bench
	./build/bench/bench/tamrix_bench
	WINEPREFIX=$(CURDIR)/build/win32/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
	  wine build/win32/tests/win32/motion_stub_timing.exe
	mkdir -p build/win32/timing-runs/dated
	cd build/win32/timing-runs/dated && WINEPREFIX=$(CURDIR)/build/win32/wineprefix WINEDEBUG=-all \
	  WINEDLLOVERRIDES=mscoree,mshtml= wine $(CURDIR)/build/win32/tests/win32/dated_open_timing.exe
	./scripts/bench-date-tree build/win32/bench-date-tree
	WINEPREFIX=$(CURDIR)/build/win32/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
	  wine build/win32/tests/win32/dated_index_timing.exe build/win32/bench-date-tree

clean:
	rm -rf build dist
