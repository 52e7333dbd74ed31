#!/usr/bin/env bash
# Benchmarks: the game's per-tick work against memcpy/memset of a screen's
# bytes (Google Benchmark, medians of 5), then the simulator's whole-run
# speed with the autopilot, with and without a trace (median of 3 runs).
# BENCH_BUILD_DIR names the build directory (build-bench unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh core
build=${BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLAX_QT=OFF -DVORLAX_TESTS=ON >/dev/null
cmake --build "$build" --target vorlax_bench vorlax-sim

"$build"/bin/vorlax_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_filter="${BENCH_FILTER:-.}" | grep -E 'Benchmark|median|---'

sim="$build"/bin/vorlax-sim
until_ms=${SIM_UNTIL_MS:-600000}
run() { # extra args...; prints ticks per second
    local start end ticks
    start=$(date +%s.%N)
    ticks=$("$sim" --autopilot --until "$until_ms" "$@" | sed -n 's/.* \([0-9]*\) ticks.*/\1/p')
    end=$(date +%s.%N)
    python3 -c "print(round($ticks / ($end - $start)))"
}
run_traced() { # prints trace lines per second
    local start end
    start=$(date +%s.%N)
    "$sim" --autopilot --until "$until_ms" --trace "$trace" >/dev/null
    end=$(date +%s.%N)
    python3 -c "print(round($(wc -l <"$trace") / ($end - $start)))"
}
median() { sort -n | sed -n 2p; }
trace=$(mktemp)
echo
echo "simulator, autopilot, $until_ms ms of play:"
"$sim" --autopilot --until "$until_ms" | tail -1
echo "  ticks per second, no trace:   $(for i in 1 2 3; do run; done | median)"
echo "  ticks per second, with trace: $(for i in 1 2 3; do run --trace "$trace"; done | median)"
echo "  trace lines per second:       $(for i in 1 2 3; do run_traced; done | median)"
rm -f "$trace"
