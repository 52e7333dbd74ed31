#!/usr/bin/env bash
# Builds everything and runs every test CI runs: the unit suites and simulator
# scenarios (also under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer, with the ten-million-tick soak), the Qt program's tests and
# its run under ThreadSanitizer, the fuzzers, and the end-to-end tests of the
# Windows program under Wine, of the Linux program under Xvfb and of the
# browser page in headless Chromium.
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
if $quick; then tools/install-deps.sh qt || exit 1; else tools/install-deps.sh all || exit 1; fi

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
build() { # dir, extra cmake args...
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DVORLAX_WERROR=ON "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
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
    step "build" build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAX_LONG_TESTS=OFF
    step "tests" ctest --test-dir build --output-on-failure -j "$jobs"
    summary
    exit
fi

step "build" build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAX_LONG_TESTS=ON
step "tests" ctest --test-dir build --output-on-failure -j "$jobs"

step "build asan+ubsan" build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAX_QT=OFF \
    -DVORLAX_SANITIZE=address,undefined -DVORLAX_LONG_TESTS=ON
# The soak's ten million ticks run here too, beside the simulator suites.
step "tests asan+ubsan" ctest --test-dir build-asan --output-on-failure -j "$jobs" -L 'sim|soak' \
    --timeout 1200

step "build tsan" build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAX_QT=OFF \
    -DVORLAX_SANITIZE=thread
step "tests tsan" env TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L sim

step "qt tsan" tools/qt_tsan.sh 20

step "fuzz" tools/fuzz.sh "${FUZZ_SECONDS:-60}"

step "e2e wine" env VORLAX_SIM="$PWD/build/bin/vorlax-sim" bash tests/e2e/wine/run.sh
step "e2e wine record and replay" env VORLAX_SIM="$PWD/build/bin/vorlax-sim" \
    bash tests/e2e/wine/record_replay.sh build-win32/bin/vorlax.exe
step "e2e wine sound" bash tests/e2e/wine/sound.sh build-win32/bin/vorlax.exe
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

summary
