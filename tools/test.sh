#!/usr/bin/env bash
# Builds everything and runs every test CI runs: the unit suites and simulator
# scenarios (also under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer, with the ten-million-tick soak), the Qt program's tests and
# its run under ThreadSanitizer, the fuzzers, and the end-to-end tests of the
# Windows program under Wine, of the Linux program under Xvfb and of the
# browser page in headless Chromium, and the packages (tools/package.sh). The
# score server's tests (ctest's label "scores": the real server on the loopback
# address) run in both lanes, those on PostgreSQL clusters (label
# "scores-cluster") in the full one.
#   tools/test.sh            the full run
#   tools/test.sh --quick    the everyday lane: build, unit suites, scenarios,
#                            the Qt host's tests and a short soak (ctest's default)
set -uo pipefail
cd "$(dirname "$0")/.."
quick=false
case "${1:-}" in
    --quick) quick=true ;;
    "") ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
if $quick; then tools/install-deps.sh qt scores || exit 1; else tools/install-deps.sh all || exit 1; fi

jobs=$(nproc)
passed=0
failed=0
failures=()
# Each step's output is kept too, so that the summary at the end can repeat
# the last lines of a failed one: a log cut to its end still shows why.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
step() { # name, command...
    local name=$1; shift
    local log="$logs/$((passed + failed)).log"
    echo "=== $name"
    # Into a file that is followed, not through a pipe: a daemon a step
    # leaves running (a wineserver) would keep a pipe open and hold the step.
    : >"$log" # there before tail follows it, whenever the step's shell opens it
    "$@" >"$log" 2>&1 &
    local pid=$!
    tail -n +1 -s 0.2 --pid="$pid" -f "$log"
    if wait "$pid"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failures+=("$name"$'\t'"$log")
    fi
}
# The lanes' build directories and options are CMakePresets.json's.
build() { # preset
    cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}

summary() {
    echo
    local f
    for f in "${failures[@]}"; do
        echo "FAILED: ${f%%$'\t'*}, its last lines:"
        tail -n 25 "${f#*$'\t'}" | sed 's/^/  | /'
    done
    for f in "${failures[@]}"; do echo "FAILED: ${f%%$'\t'*}"; done
    echo "steps: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

if $quick; then
    step "build" build quick
    step "tests" ctest --preset quick -j "$jobs"
    summary
    exit
fi

step "build" build full
step "tests" ctest --preset full -j "$jobs"
# The score server on PostgreSQL: each case a cluster of its own, started
# and removed by the test.
step "scores cluster" ctest --preset scores-cluster -j "$jobs"

step "build asan+ubsan" build asan
# The soak's ten million ticks run here too, beside the simulator suites.
step "tests asan+ubsan" ctest --preset asan -j "$jobs"

step "build tsan" build tsan
step "tests tsan" ctest --preset tsan -j "$jobs"

step "qt tsan" tools/qt_tsan.sh 20

step "fuzz" tools/fuzz.sh "${FUZZ_SECONDS:-60}"

step "e2e wine" env VORLAX_SIM="$PWD/build/bin/vorlax-sim" bash tests/e2e/wine/run.sh
step "e2e wine record and replay" env VORLAX_SIM="$PWD/build/bin/vorlax-sim" \
    bash tests/e2e/wine/record_replay.sh build-win32/bin/vorlax.exe
step "e2e wine sound" bash tests/e2e/wine/sound.sh build-win32/bin/vorlax.exe
step "e2e wine window size" env VORLAX_SIM="$PWD/build/bin/vorlax-sim" \
    bash tests/e2e/wine/window_size.sh build-win32/bin/vorlax.exe
step "e2e wine focus and pause" bash tests/e2e/wine/focus_pause.sh build-win32/bin/vorlax.exe
step "e2e wine stored values" bash tests/e2e/wine/stored_values.sh build-win32/bin/vorlax.exe
step "e2e web" bash -c 'tools/web.sh --build >/dev/null && bash tests/e2e/web/page.sh build-web/bin build/bin/vorlax-sim'
step "e2e qt xvfb" bash tests/e2e/qt/xvfb_screenshot.sh build/bin/vorlax
step "e2e qt sound" bash tests/e2e/qt/sound.sh build/bin/vorlax
step "e2e qt session end" bash tests/e2e/qt/session_end.sh build/bin/vorlax
step "e2e qt outside ends" bash tests/e2e/qt/outside_ends.sh build/bin/vorlax
step "e2e qt whole save" bash tests/e2e/qt/whole_save.sh build/bin/vorlax 100
step "e2e qt comfort" env VORLAX_SIM="$PWD/build/bin/vorlax-sim" bash tests/e2e/qt/comfort.sh build/bin/vorlax
step "e2e qt record and replay" bash tests/e2e/qt/record_replay.sh build/bin/vorlax
step "e2e qt score server" bash tests/e2e/qt/score_server.sh build/bin/vorlax
# tools/package.sh's .deb installed here, its programs run, then removed.
step "packages" bash tests/e2e/package/install.sh

summary
