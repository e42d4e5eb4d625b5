#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest; then
# builds again with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the unit, widget and random-play tests in that build, where any report
# fails the test that caused it. Exit status 0 only when all pass.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
status=0
ctest --test-dir build --output-on-failure || status=1

# The sanitizer build. The tests that drive the real program under an X
# server or a Wayland compositor and the packaging tests run in the build
# above only (labels x11, wayland and packaging; the name pattern covers
# tests not labelled yet).
(
    export ASAN_OPTIONS=halt_on_error=1:exitcode=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
    # (set -e does not reach inside a group whose status is tested: chain.)
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZALMER_SANITIZE=ON &&
        cmake --build build-asan &&
        ctest --test-dir build-asan --output-on-failure -LE 'x11|packaging|wayland' -E '^(x11_|packaging_)'
) || status=1
exit $status
