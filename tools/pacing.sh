#!/usr/bin/env bash
# Measures the real tick pacing of the Linux (Qt) program and of the Windows
# program under Wine, at each speed, and prints the figures of
# tools/pacing_report.py: the tick period's median and 99th percentile against
# the nominal 30, 20 and 10 ms, and the tick's own work. A measurement, not a
# test: nothing here passes or fails on a timing.
# Usage: tools/pacing.sh [qt|wine|both]   (default both)
#   VORLAX_BUILD        build directory of the Qt program (default build)
#   VORLAX_WIN32_BUILD  build directory of vorlax.exe (default build-win32)
#   PACING_SECONDS      length of each run (default 10)
#   PACING_KEEP=1       keeps the work directory with the logs
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-both}
seconds=${PACING_SECONDS:-10}
speeds=(0 1 2)
names=(slow normal turbo)
case $which in qt|wine|both) ;; *) echo "usage: $0 [qt|wine|both]" >&2; exit 2 ;; esac

# The X server, the Wine prefix and their cleanup are the end-to-end tests' own.
source "$root/tests/e2e/lib.sh"
e2e_init pacing "${PACING_KEEP:-0}"
work=$E2E_WORK

logs=()
note() { echo "pacing: $*" >&2; }

# --- the Qt program, offscreen ------------------------------------------------------
run_qt() {
    local build="${VORLAX_BUILD:-$root/build}"
    { [ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DVORLAX_WERROR=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo; } >"$work/qt-build.log" 2>&1 &&
        ninja -C "$build" vorlax >>"$work/qt-build.log" 2>&1 ||
        { tail -20 "$work/qt-build.log" >&2; note "cannot build the Qt program"; return 1; }
    local exe="$build/bin/vorlax"
    [ -x "$exe" ] || { note "no Qt program at $exe"; return 1; }
    for i in "${!speeds[@]}"; do
        local config="$work/qt-config-${speeds[$i]}" log="$work/qt-${names[$i]}.log"
        # QSettings, native format: organisation Brenmoor, application VRX.
        mkdir -p "$config/Brenmoor"
        printf '[General]\nSPEED=%s\nSOUND=0\n' "${speeds[$i]}" >"$config/Brenmoor/VRX.conf"
        note "Qt at speed ${speeds[$i]} for ${seconds} s"
        # The log is flushed as it goes: ending the program by a signal loses
        # at most the last hundred ticks.
        XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen \
            timeout -s TERM "$seconds" "$exe" --tick-log "$log" >"$work/qt-${names[$i]}.out" 2>&1
        logs+=("qt-${names[$i]}=$log")
    done
}

# --- the Windows program under Wine, in a private X server -------------------------------
run_wine() {
    local build="${VORLAX_WIN32_BUILD:-$root/build-win32}"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DVORLAX_WERROR=ON >"$work/win32-build.log" 2>&1 &&
        ninja -C "$build" vorlax >>"$work/win32-build.log" 2>&1 ||
        { tail -20 "$work/win32-build.log" >&2; note "cannot build vorlax.exe"; return 1; }
    local exe="$build/bin/vorlax.exe"
    [ -f "$exe" ] || { note "no program at $exe"; return 1; }

    e2e_start_display 1024x768 || { note "Xvfb did not start"; return 1; }
    e2e_wine_prefix || { note "cannot make the Wine prefix"; return 1; }
    local key='HKCU\Software\Brenmoor\VRX'
    for i in "${!speeds[@]}"; do
        local log="$work/wine-${names[$i]}.log"
        wine reg add "$key" /v SPEED /t REG_SZ /d "${speeds[$i]}" /f >/dev/null 2>&1 &&
            wine reg add "$key" /v SOUND /t REG_SZ /d 0 /f >/dev/null 2>&1 ||
            { note "cannot set the speed in the registry"; return 1; }
        timeout 30 wineserver -w
        note "Wine at speed ${speeds[$i]} for ${seconds} s"
        # The program sees the log's path as Windows names it (drive Z: is /).
        (cd "$work" && exec wine "$exe" --tick-log "Z:${log//\//\\}" >"$work/wine-${names[$i]}.out" 2>&1) &
        local game=$!
        sleep "$seconds"
        # The log is flushed every hundred ticks, so ending Wine by force
        # loses at most those.
        timeout 10 wineserver -k 2>/dev/null
        wait "$game" 2>/dev/null
        logs+=("wine-${names[$i]}=$log")
    done
}

status=0
if [ "$which" = qt ] || [ "$which" = both ]; then run_qt || status=1; fi
if [ "$which" = wine ] || [ "$which" = both ]; then run_wine || status=1; fi
[ "${#logs[@]}" -gt 0 ] || { note "nothing was measured"; exit 1; }
python3 "$root/tools/pacing_report.py" "${logs[@]}" || status=1
exit "$status"
