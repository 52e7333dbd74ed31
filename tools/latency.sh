#!/usr/bin/env bash
# Input to screen, start to first frame and the processor time while playing,
# for the Linux (Qt) program and for the Windows program under Wine, each in a
# private Xvfb with a window manager. A measurement, not a test: nothing here
# passes or fails on a timing.
# Usage: tools/latency.sh [qt|wine|both]   (default both)
#   VORLAX_BUILD        native build directory: vorlax, vorlax-sim,
#                       vorlax-latency (default build)
#   VORLAX_WIN32_BUILD  build directory of vorlax.exe (default build-win32)
#   LATENCY_PRESSES     presses at each speed (default 200)
#   LATENCY_STARTS      starts timed for the first frame (default 7)
#   LATENCY_CPU_SECONDS play measured at Normal (default 20)
#   LATENCY_KEEP=1      keeps the work directory (per-press times, logs)
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-both}
case $which in qt|wine|both) ;; *) echo "usage: $0 [qt|wine|both]" >&2; exit 2 ;; esac
presses=${LATENCY_PRESSES:-200}
starts=${LATENCY_STARTS:-7}
cpu_seconds=${LATENCY_CPU_SECONDS:-20}
speeds=(0 1 2)
names=(slow normal turbo)
ticks=(30 20 10)

source "$root/tests/e2e/lib.sh"
e2e_init latency "${LATENCY_KEEP:-0}"
work=$E2E_WORK
note() { echo "latency: $*" >&2; }

build="${VORLAX_BUILD:-$root/build}"
{ [ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DVORLAX_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo; } >"$work/build.log" 2>&1 &&
    ninja -C "$build" vorlax vorlax-sim vorlax-latency >>"$work/build.log" 2>&1 ||
    { tail -20 "$work/build.log" >&2; note "cannot build (is libxcb-xtest0-dev installed?)"; exit 1; }
tool="$build/bin/vorlax-latency"

# The first frame's colours and their counts, from the simulator's picture of
# it: the playfield above the score line, colours of 500 pixels or more.
"$build/bin/vorlax-sim" --until 1 --screenshot "$work/first.png" >/dev/null || exit 1
expect=$(convert "$work/first.png" -crop 480x366+0+0 +repage -format %c histogram:info:- |
    awk '$1 + 0 >= 500 && $3 != "#000000" { sub(":", "", $1); printf "%s%s=%d", sep, substr($3, 2, 6), $1; sep = "," }')
[ -n "$expect" ] || { note "no colours in the simulator's first frame"; exit 1; }

export XDG_RUNTIME_DIR="$work/run"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
e2e_start_display 1024x768 || { note "Xvfb did not start"; exit 1; }
e2e_start_wm || { note "the window manager did not start"; exit 1; }

measure() { # label, tick ms, extra options, -- command...
    local label=$1 tick=$2 extra=$3
    shift 3
    # shellcheck disable=SC2086
    "$tool" --label "$label" --expect "$expect" --tick "$tick" --times "$work/$label.times" $extra "$@"
}

run_qt() {
    local exe="$build/bin/vorlax" i config
    for i in "${!speeds[@]}"; do
        config="$work/qt-config-${speeds[$i]}"
        mkdir -p "$config/Brenmoor"
        printf '[General]\nSPEED=@ByteArray(%s\\0)\nSOUND=@ByteArray(0\\0)\n' "${speeds[$i]}" \
            >"$config/Brenmoor/VRX.conf"
        local extra="--presses $presses"
        [ "$i" = 0 ] && extra="$extra --starts $starts"
        [ "${names[$i]}" = normal ] && extra="$extra --cpu-seconds $cpu_seconds"
        XDG_CONFIG_HOME="$config" measure "qt-${names[$i]}" "${ticks[$i]}" "$extra" -- "$exe" \
            --tick-log "$work/qt-${names[$i]}.ticks"
    done
}

run_wine() {
    local build32="${VORLAX_WIN32_BUILD:-$root/build-win32}"
    { [ -f "$build32/build.ninja" ] || cmake -S "$root" -B "$build32" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DVORLAX_WERROR=ON; } \
        >"$work/win32-build.log" 2>&1 && ninja -C "$build32" vorlax >>"$work/win32-build.log" 2>&1 ||
        { tail -20 "$work/win32-build.log" >&2; note "cannot build vorlax.exe"; return 1; }
    e2e_wine_prefix || { note "cannot make the Wine prefix"; return 1; }
    local key='HKCU\Software\Brenmoor\VRX' i
    for i in "${!speeds[@]}"; do
        wine reg add "$key" /v SPEED /t REG_SZ /d "${speeds[$i]}" /f >/dev/null 2>&1 &&
            wine reg add "$key" /v SOUND /t REG_SZ /d 0 /f >/dev/null 2>&1 ||
            { note "cannot set the speed in the registry"; return 1; }
        # The prefix exists and the server has ended: each start is a cold one.
        timeout 30 wineserver -w
        local extra="--presses $presses --start-timeout 60"
        [ "$i" = 0 ] && extra="$extra --starts $starts"
        [ "${names[$i]}" = normal ] && extra="$extra --cpu-seconds $cpu_seconds"
        (cd "$work" && measure "wine-${names[$i]}" "${ticks[$i]}" "$extra" -- wine "$(cd "$(dirname "$build32/bin/vorlax.exe")" && pwd)/vorlax.exe")
        timeout 30 wineserver -k 2>/dev/null
    done
}

case $which in
    qt) run_qt ;;
    wine) run_wine ;;
    both) run_qt; run_wine ;;
esac
