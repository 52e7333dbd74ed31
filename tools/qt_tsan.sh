#!/usr/bin/env bash
# The Qt program built with ThreadSanitizer, run offscreen for a while with
# synthetic input (keys, repaints, new games, the three dialogs with random
# choices, then Quit), and its sanitizer report checked: it must be empty.
# Usage: tools/qt_tsan.sh [SECONDS]   (default 20)
#   VORLAX_QT_TSAN_BUILD  build directory (default build-qt-tsan)
#   TSAN_RUNS             how many runs (default 1)
#   TSAN_KEEP=1           keeps the work directory with the reports
# Prints PASS/FAIL per run and exits non-zero when a run failed.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
runs=${TSAN_RUNS:-1}
build=${VORLAX_QT_TSAN_BUILD:-$root/build-qt-tsan}
work=$(mktemp -d /tmp/vorlax-qt-tsan.XXXXXX)
cleanup() {
    if [ "${TSAN_KEEP:-0}" = 1 ]; then echo "work directory kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

(cd "$root" && cmake --preset qt-tsan -B "$build") >"$work/build.log" 2>&1 &&
    ninja -C "$build" vorlax_qt_driven >>"$work/build.log" 2>&1 ||
    { tail -20 "$work/build.log"; echo "FAIL: build the Qt program with ThreadSanitizer"; exit 1; }
exe="$build/bin/vorlax_qt_driven"

# Splits a sanitizer log into reports between Qt's own pool threads only
# (they run nothing but Qt's image conversions, and QtCore's functions there
# have no names to suppress them by) and all others; prints "POOL OTHER".
classify() { # log...
    python3 - "$@" <<'PY'
import re, sys
text = "".join(open(p, errors="replace").read() for p in sys.argv[1:])
pool = other = 0
for report in text.split("=================="):
    if "WARNING: ThreadSanitizer" not in report:
        continue
    names = dict(re.findall(r"Thread (T\d+) '([^']*)'", report))
    accessors = re.findall(r"^\s+(?:Previous )?(?:[Aa]tomic )?(?:[Rr]ead|[Ww]rite)\b.* by (main thread|thread T\d+)",
                           report, re.M)
    if accessors and all(a.startswith("thread ") and names.get(a.split()[1]) == "Thread (pooled)"
                         for a in accessors):
        pool += 1
    else:
        other += 1
print(pool, other)
PY
}

failed=0
for run in $(seq 1 "$runs"); do
    dir="$work/run$run"
    mkdir -m 700 -p "$dir"
    # history_size=7: the other access's stack is still known at the report.
    TSAN_OPTIONS="halt_on_error=0 history_size=7 second_deadlock_stack=1 log_path=$dir/tsan suppressions=$root/tools/tsan-qt.supp" \
        XDG_CONFIG_HOME="$dir" XDG_RUNTIME_DIR="$dir" QT_QPA_PLATFORM=offscreen \
        timeout $((seconds + 60)) "$exe" "$seconds" --tick-log "$dir/ticks.log" >"$dir/program.log" 2>&1
    code=$?
    read -r pool reports < <(classify "$dir"/tsan.* 2>/dev/null || echo "0 0")
    ticks=$(grep -vc '^#' "$dir/ticks.log" 2>/dev/null)
    speeds=$(grep -v '^#' "$dir/ticks.log" 2>/dev/null | awk '{print $2}' | sort -u | tr '\n' ' ')
    problems=()
    [ "$code" -eq 0 ] || problems+=("the program ended with code $code (no quit in time?)")
    [ -f "$dir/Brenmoor/VRX.conf" ] || problems+=("the exit hook wrote no settings")
    [ "${ticks:-0}" -gt 0 ] || problems+=("no tick was recorded")
    [ "$reports" -eq 0 ] || problems+=("$reports ThreadSanitizer reports")
    if [ "${#problems[@]}" -eq 0 ]; then
        echo "PASS: run $run: ${seconds} s, $ticks ticks at speeds ${speeds% }, no ThreadSanitizer report" \
            "($pool inside Qt's thread pool left out)"
    else
        failed=$((failed + 1))
        echo "FAIL: run $run: ${problems[*]}"
        cat "$dir"/tsan.* 2>/dev/null | head -200
        tail -5 "$dir/program.log"
    fi
done
echo "$((runs - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
