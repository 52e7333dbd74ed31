# The programs a Wine end-to-end script runs, sourced after lib.sh's
# e2e_init with `here` and `root` set: vorlax.exe ($1, or built in
# $VORLAX_WIN32_BUILD, default build-win32), vorlax-sim ($VORLAX_SIM, or built
# in $VORLAX_SIM_BUILD, default build-win32-native) and the probe that plays
# another program. Sets exe, sim and probe_exe; a script that needs no
# simulator sets needs_sim=no first, and sim stays empty.
exe=${1:-}
if [ -z "$exe" ]; then
    build="${VORLAX_WIN32_BUILD:-$root/build-win32}"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
        -DVORLAX_WERROR=ON >"$E2E_WORK/build.log" 2>&1 &&
        ninja -C "$build" vorlax >>"$E2E_WORK/build.log" 2>&1 ||
        { tail -20 "$E2E_WORK/build.log"; e2e_die "build vorlax.exe"; }
    exe="$build/bin/vorlax.exe"
fi
[ -f "$exe" ] || e2e_die "no program at $exe"
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

sim=${VORLAX_SIM:-}
if [ -z "$sim" ] && [ "${needs_sim:-yes}" != no ]; then
    native="${VORLAX_SIM_BUILD:-$root/build-win32-native}"
    { [ -f "$native/build.ninja" ] || cmake -S "$root" -B "$native" -G Ninja -DVORLAX_QT=OFF; } \
        >"$E2E_WORK/sim-build.log" 2>&1 && ninja -C "$native" vorlax-sim >>"$E2E_WORK/sim-build.log" 2>&1 ||
        { tail -20 "$E2E_WORK/sim-build.log"; e2e_die "build vorlax-sim"; }
    sim="$native/bin/vorlax-sim"
fi

probe_exe=$E2E_WORK/probe.exe
i686-w64-mingw32-gcc -O1 -o "$probe_exe" "$here/probe.c" -luser32 -ladvapi32 ||
    e2e_die "build the probe"

# The probe run under Wine, its output without carriage returns.
probe() { timeout 20 wine "$probe_exe" "$@" 2>/dev/null | tr -d '\r'; }
# The program's settings key, and values and keys imported into it in one
# regedit import (REGEDIT4 lines), one Wine start for all.
key='Software\Brenmoor\VRX'
reg_import() { # name, lines...
    local name=$1
    shift
    printf '%s\r\n' REGEDIT4 "" "$@" >"$E2E_WORK/$name.reg" &&
        (cd "$E2E_WORK" && timeout 60 wine regedit /S "$name.reg" >/dev/null 2>&1)
}
