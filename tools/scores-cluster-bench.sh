#!/usr/bin/env bash
# The figures of a board for many players (a measurement, not a test; a few
# minutes): ten-minute games verified a second on PostgreSQL with 1, 2, 4
# and 8 workers behind 2 servers, and on SQLite with one server and as many
# verifiers, side by side; p50 and p99 of the submissions and of the board
# at that load (tests/scores/cluster_bench.py).
#   tools/scores-cluster-bench.sh [BUILD_DIR] [--games N] [--workers 1,2,4,8]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then build=$1; shift; fi
tools/install-deps.sh scores-cluster
for program in "$build/bin/vorlax-scores" "$build/bin/vorlax-sim"; do
    [ -x "$program" ] || { echo "scores-cluster-bench: $program is missing (build first)" >&2; exit 2; }
done
exec python3 tests/scores/cluster_bench.py --scores "$build/bin/vorlax-scores" \
    --sim "$build/bin/vorlax-sim" "$@"
