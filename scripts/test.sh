#!/usr/bin/env bash
# Builds and runs every test: the normal build, the AddressSanitizer + UndefinedBehaviorSanitizer
# build, the ThreadSanitizer build of the suites labelled "threads", then each libFuzzer target for a
# bounded time over its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh

jobs=$(nproc)
fuzz_seconds=${KELVARA_FUZZ_SECONDS:-30}
summary=()
failed_logs=()
passed=0
failed=0

# SUITE_TARGET and SUITE_LABEL, when set, limit the build to one target and the run to one label.
run_suite() { # name build-dir cmake-args...
    local name=$1 dir=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs" ${SUITE_TARGET:+--target "$SUITE_TARGET"}
    local log="$dir/ctest.log" rc=0
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 ${SUITE_LABEL:+-L "$SUITE_LABEL"} 2>&1 |
        tee "$log" || rc=$?
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n1 || true)
    summary+=("$name: ${line:-no summary (rc $rc)}")
    local total fail
    total=$(sed -nE 's/.* out of ([0-9]+).*/\1/p' <<<"$line")
    fail=$(sed -nE 's/.* ([0-9]+) tests failed.*/\1/p' <<<"$line")
    if [ -z "$total" ]; then
        failed=$((failed + 1))
    else
        passed=$((passed + total - fail))
        failed=$((failed + fail))
    fi
    if [ -z "$total" ] || [ "$fail" != 0 ]; then
        failed_logs+=("$log")
    fi
}

run_suite "normal build" build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite "sanitizer build" build/asan -DCMAKE_BUILD_TYPE=Debug -DKELVARA_SANITIZE=ON
SUITE_TARGET=kelvara_thread_tests SUITE_LABEL=threads \
    run_suite "thread sanitizer build" build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_TSAN=ON

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_FUZZ=ON -DKELVARA_TESTS=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j "$jobs" --target kelvara_fuzzers
pids=()
names=()
while read -r name corpus; do
    [ -n "$name" ] || continue
    work="build/fuzz/run-$name"
    rm -rf "$work" && mkdir -p "$work/corpus"
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work/corpus/"
    (cd "$work" && "$root/build/fuzz/fuzz/$name" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
        -print_final_stats=1 corpus >log.txt 2>&1) &
    pids+=($!)
    names+=("$name")
done <build/fuzz/fuzz/targets.txt
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        passed=$((passed + 1))
        summary+=("fuzz ${names[$i]}: no crash in ${fuzz_seconds}s")
    else
        failed=$((failed + 1))
        summary+=("fuzz ${names[$i]}: FAILED")
        tail -n 60 "build/fuzz/run-${names[$i]}/log.txt"
    fi
done

# The failures once more, after everything else, where the end of the output shows them.
for log in "${failed_logs[@]}"; do
    echo
    echo "failures in $log:"
    grep -E 'FAIL!|Loc: |SUMMARY: |\*\*\*(Failed|Timeout|Exception)|^[0-9]+% tests passed' "$log" | head -n 40 || true
done

echo
printf '%s\n' "${summary[@]}"
echo "Kelvara: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
