#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into its own build
# folder and runs the whole test suite under them: the unit and scenario tests, the replay
# tool, the asset forge (it runs during the build) and the real game in its real window.
# Any error report, a leak included, fails the run. The web build's tests (which compare it with
# the native build) are left to the test command.
#
# usage: scripts/sanitize.sh [BUILD_DIR]     (default: build-asan/ beside build/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-asan}"
jobs="$(nproc 2>/dev/null || echo 2)"

# Each game's state is thread_local. Every program of ours links its thread_local objects
# into the executable itself, so they are reached at a fixed offset from the thread pointer
# (local-exec); without it the linker rewrites the compiler's "add" of the offset into a "lea",
# which sets no flags, and the null check that UndefinedBehaviorSanitizer puts after it then
# reads stale flags and reports a null object that is not null.
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -ftls-model=local-exec"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOLBAX_BUILD_BENCH=OFF -DZOLBAX_WEB_BUILD= \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"

# Every sanitized program started from here on, the forge during the build included, stops
# at its first report. Leaks are looked for at every exit; the suppressions name only system
# libraries below the real window (X11, D-Bus, the audio stack), never our own code.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
# Where the window is scaled, SDL draws with its own software renderer instead of Mesa's
# software OpenGL: the backend's code is the same, and Mesa unloads its driver before the
# leak check, so what the driver keeps could not be told apart by library.
export SDL_RENDER_DRIVER=software

cmake --build "$dir" -j "$jobs"
ZOLBAX_SANITIZED=1 ctest --test-dir "$dir" --output-on-failure -j 2
