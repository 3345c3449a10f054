# Thin front over the CMake presets. `make` builds both configurations and
# leaves what a user installs in dist/; `make test` runs every test of both.
.PHONY: all deps native win32 test test-native test-win32 bench clean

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

test: all
	ctest --preset native
	ctest --preset win32

# Native Google Benchmarks, then the timing loops under Wine: the motion
# stub, and routed opens over date directories.
bench: deps win32
	cmake --preset bench >/dev/null
	cmake --build --preset bench
	./build/bench/bench/tamrix_bench
	WINEPREFIX=$(CURDIR)/build/win32/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
	  wine build/win32/tests/win32/motion_stub_timing.exe
	./scripts/bench-date-tree build/win32/bench-date-tree
	WINEPREFIX=$(CURDIR)/build/win32/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= \
	  wine build/win32/tests/win32/dated_open_timing.exe build/win32/bench-date-tree

clean:
	rm -rf build dist
