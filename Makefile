# The front door. Every target installs what it needs first (scripts/install-deps).
SHELL := /bin/bash
JOBS ?= 2
BUILD_LINUX := cmake --build --preset linux -j$(JOBS)

.PHONY: run install test test-linux test-asan test-windows windows bench deps build-linux

deps:
	@scripts/install-deps

build-linux: deps
	@cmake --preset linux >/dev/null
	@$(BUILD_LINUX)

# The full-screen saver on $DISPLAY; without a display, on a virtual X server with screenshots
# left in build/run/.
run: build-linux
	@scripts/run-linux

# The program, its PAM service and the shared register directory (honours DESTDIR and PREFIX).
install: build-linux
	@scripts/install-linux

test: test-linux test-asan test-windows

test-linux: build-linux
	@ctest --preset linux

test-asan: deps
	@cmake --preset linux-asan >/dev/null
	@cmake --build --preset linux-asan -j$(JOBS)
	@ctest --preset linux-asan

# The Windows builds: libjpeg cross-compiled once, then everything for both architectures.
windows: deps
	@scripts/build-jpeg-mingw i686-w64-mingw32
	@scripts/build-jpeg-mingw x86_64-w64-mingw32
	@cmake --preset windows-x86 >/dev/null && cmake --build --preset windows-x86 -j$(JOBS)
	@cmake --preset windows-x64 >/dev/null && cmake --build --preset windows-x64 -j$(JOBS)

test-windows: windows

bench: build-linux
	@build/linux/tools/bench/tobble-bench
