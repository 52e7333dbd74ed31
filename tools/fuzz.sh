#!/usr/bin/env bash
# Builds the libFuzzer harnesses (build-fuzz, clang with the address and
# undefined-behaviour sanitizers) and runs each for a bounded time on a copy
# of its committed seed corpus. Exits non-zero when any fuzzer found a crash,
# a leak, a timeout or an out-of-bounds access; the inputs it found are kept
# in build-fuzz/fuzz-runs/<target>/.
#   tools/fuzz.sh [SECONDS]     (default 60 seconds per fuzzer)
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
case $seconds in ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;; esac

build=build-fuzz
targets=(fuzz_bmp_decode fuzz_settings fuzz_dispatch fuzz_script fuzz_recording)

cmake --preset fuzz -B "$build" >/dev/null ||
    { echo "fuzz: configure failed" >&2; exit 1; }
ninja -C "$build" "${targets[@]}" || { echo "fuzz: build failed" >&2; exit 1; }

passed=0
failed=0
for target in "${targets[@]}"; do
    run="$build/fuzz-runs/$target"
    rm -rf "$run"
    mkdir -p "$run/corpus" "$run/found"
    cp tests/fuzz/corpus/"$target"/* "$run/corpus/" 2>/dev/null
    log="$run/log.txt"
    echo "=== $target (${seconds}s)"
    # One fuzzing process; a crash, leak, timeout or sanitizer report ends it
    # with a non-zero status and leaves the input in found/.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/bin/$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$run/found/" "$run/corpus" >"$log" 2>&1
    status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    found=$(ls "$run/found" 2>/dev/null | wc -l)
    if [ "$status" -eq 0 ] && [ "$found" -eq 0 ]; then
        passed=$((passed + 1))
        echo "$target: ${executions:-?} executions, nothing found"
    else
        failed=$((failed + 1))
        echo "$target: FAILED after ${executions:-?} executions (status $status), inputs in $run/found/:"
        ls "$run/found" | sed 's/^/  /'
        grep -m1 -E 'ERROR: |check failed|runtime error|SUMMARY' "$log" | sed 's/^/  /'
        # A small input in full, so that a report that outlives the build
        # directory can still be replayed.
        for input in "$run"/found/*; do
            [ -f "$input" ] && [ "$(stat -c %s "$input")" -le 4096 ] &&
                echo "  $(basename "$input") in hex: $(od -An -v -tx1 "$input" | tr -d ' \n')"
        done
        echo "  log: $log"
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
