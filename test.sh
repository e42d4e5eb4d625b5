#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# Exit status 0 only when all pass.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
ctest --test-dir build --output-on-failure
