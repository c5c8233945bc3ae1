#!/usr/bin/env bash
# Builds the benchmarks in the normal build and runs each one; they print their own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target kelvara_benchmarks
export QT_QPA_PLATFORM=offscreen
for bench in build/release/bench/*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench"
done
