# The front door. Every target installs what it needs first (scripts/install-deps).
SHELL := /bin/bash
JOBS ?= 2
BUILD_LINUX := cmake --build --preset linux -j$(JOBS)

.PHONY: x86 x64 run run-windows install package test test-linux test-asan test-windows windows bench deps \
	build-linux build-program pet pet-linux fuzz fuzz-corpus

deps:
	@scripts/install-deps

build-linux: deps
	@cmake --preset linux >/dev/null
	@$(BUILD_LINUX)

# The full-screen saver on $DISPLAY; without a display, on a virtual X server with screenshots
# left in build/run/. With STORY=..., the saver made from that story (see pet). It installs and
# builds only the Linux program: no tests, no bench, no Windows toolchain.
# `make pet STORY=... run` has built the Linux saver already, with the others.
run: $(if $(STORY),$(if $(filter pet,$(MAKECMDGOALS)),pet,pet-linux),build-program)
	@$(if $(STORY),TOBBLE_SCREENSAVER=build/pet/linux/tobble-screensaver) scripts/run-linux

build-program:
	@scripts/install-deps run
	@cmake --preset linux -DBUILD_TESTING=OFF >/dev/null
	@$(BUILD_LINUX) --target tobble-screensaver

pet-linux:
	@scripts/install-deps run
	@$(call check-story)
	@tools/make-pet "$(STORY)" --targets linux --jobs $(JOBS)

# A saver for your own pet: the story file and its photos are checked and gathered into
# build/pet/story, which the Linux saver and both Windows .scr files in build/pet/ carry.
pet: deps
	@$(call check-story)
	@tools/make-pet "$(STORY)" --jobs $(JOBS)

define check-story
if [ -z "$(STORY)" ]; then \
  echo "usage: make pet STORY=path/to/story.txt [run]" \
       "(an example: content/examples/biscuit/story.txt)" >&2; exit 2; fi
endef

# The program with its module, its PAM service, the hosts' files and the shared register
# directory: what the Debian package holds (platform/linux/package/), under PREFIX (default
# /usr/local) and below DESTDIR when that is set.
PREFIX ?= /usr/local
install: build-linux
	@cmake --install build/linux --prefix "$(PREFIX)" --strip

# The Debian package of the same files, in build/package/.
package: build-linux
	@out=$$(cpack --config build/linux/CPackConfig.cmake -B build/package 2>&1) || \
	  { echo "$$out" >&2; exit 1; }; \
	  sed -n 's/^CPack: - package: \(.*\) generated\.$$/\1/p' <<<"$$out"

test: test-linux test-asan test-windows

test-linux: build-linux
	@ctest --preset linux

test-asan: deps
	@cmake --preset linux-asan >/dev/null
	@cmake --build --preset linux-asan -j$(JOBS)
	@ctest --preset linux-asan

# The Windows builds: libjpeg cross-compiled once, then everything for both architectures, then
# the setup program that carries both screen savers and a Windows Installer package for each.
windows: deps
	@scripts/build-jpeg-mingw i686-w64-mingw32
	@scripts/build-jpeg-mingw x86_64-w64-mingw32
	@cmake --preset windows-x86 >/dev/null && cmake --build --preset windows-x86 -j$(JOBS)
	@cmake --preset windows-x64 >/dev/null && cmake --build --preset windows-x64 -j$(JOBS)
	@scripts/build-installer
	@scripts/build-msi x86
	@scripts/build-msi x64

# Both programs under Wine on Xvfb; the 32-bit one's tests skip where the kernel cannot run
# 32-bit programs.
test-windows: windows
	@ctest --preset windows-x86
	@ctest --preset windows-x64

# The saver full screen under Wine, on $DISPLAY or on Xvfb with screenshots: 64-bit, or 32-bit
# with `make run-windows x86` where the kernel runs 32-bit programs.
run-windows: windows
	@scripts/run-windows $(filter x86 x64,$(MAKECMDGOALS))

# The architecture named after run-windows is an argument, not something to build.
x86 x64:
	@:

# Fuzzes every parser of outside input for FUZZ_SECONDS each (clang's libFuzzer; `make test` only
# replays the corpus). FUZZ_TARGETS picks some of them.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz:
	@scripts/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Shrinks the seed corpora in tests/fuzz/corpus/ to what covers them and what fuzzing found.
fuzz-corpus:
	@scripts/fuzz merge $(FUZZ_TARGETS)

# The core kernels against their floors, then the whole program side by side with its peers
# (our Linux build, our 64-bit .scr under Wine, Debian's xscreensaver hacks), each on its own
# Xvfb, and our Linux build on a headless sway beside its X11 row; our /s rows once more with a
# story of 14 photos the bench makes, and the .scr beside a floor under the same Wine.
# BENCH_ROUNDS and BENCH_SECONDS shorten a run.
BENCH_ROUNDS ?= 3
BENCH_SECONDS ?= 60
bench: windows build-linux
	@scripts/install-deps bench
	@build/linux/tools/bench/tobble-bench
	@tools/bench/side-by-side --rounds $(BENCH_ROUNDS) --seconds $(BENCH_SECONDS)
