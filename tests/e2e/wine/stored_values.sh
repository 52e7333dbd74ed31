#!/usr/bin/env bash
# The Windows program under Wine reads its stored values as the game could
# have stored them: a number in the registry's number type (REG_DWORD, as
# `reg add /t REG_DWORD` makes it) reads as that number; a best score or
# level the game cannot make ("  70000", "-5", " -32768") reads as absent.
# Quit then writes back what was read, as strings in the game's own format.
# Usage: tests/e2e/wine/stored_values.sh [PATH/TO/vorlax.exe]
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
source "$here/../lib.sh"
e2e_init wine-stored-values
e2e_limit_run "${VORLAX_E2E_TIME_LIMIT:-240}"
work=$E2E_WORK
needs_sim=no
source "$here/programs.sh"

e2e_start_display 1024x768 || e2e_die "start Xvfb"
e2e_wine_prefix || e2e_die "make the Wine prefix"

game_pid=
running() { [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; }
window_ready() { probe window >"$work/window.txt" && grep -q '^window 20 20 ' "$work/window.txt"; }
# stored NAME TEXT: the value is the string TEXT (REG_SZ).
stored() {
    grep -qE "^ +$1 +REG_SZ {4}$2\$" "$work/query.txt"
}
run_and_quit() { # label
    (cd "$work" && exec wine "$exe" >"$work/$1.log" 2>&1) &
    game_pid=$!
    e2e_wait_for 40 window_ready || e2e_die "$1: the window comes up"
    probe post main 0x111 258 0 >/dev/null # Quit, as the menu sends it
    if e2e_wait_for 20 eval '! running'; then e2e_pass "$1: Quit ends the program"
    else e2e_fail "$1: the program still runs after Quit"; kill "$game_pid" 2>/dev/null; fi
    game_pid=
    timeout 20 wineserver -w 2>/dev/null
    wine reg query "HKCU\\$key" 2>/dev/null | tr -d '\r' >"$work/query.txt"
}

# --- numbers stored as numbers ---------------------------------------------------------
reg_import numbers "[HKEY_CURRENT_USER\\$key]" '"SPEED"=dword:00000002' '"SOUND"=dword:00000001' \
    '"BSTSCR0"=dword:000005dc' '"BSTLVL0"=dword:00000003' || e2e_die "seed the registry"
run_and_quit numbers
e2e_check "numbers: a REG_DWORD speed of 2 is Turbo, written back as \"2\"" stored SPEED 2
e2e_check "numbers: a REG_DWORD sound of 1 is on, written back as \"1\"" stored SOUND 1
e2e_check "numbers: a REG_DWORD best score of 1500 is kept" stored BSTSCR0 '   1500'
e2e_check "numbers: a REG_DWORD level of 3 is kept" stored BSTLVL0 '      3'

# --- values the game cannot make ---------------------------------------------------------
timeout 30 wine reg delete "HKCU\\$key" /f >/dev/null 2>&1
reg_import outside "[HKEY_CURRENT_USER\\$key]" '"SPEED"="0"' '"BSTSCR0"="  70000"' \
    '"BSTLVL0"="      9"' '"BSTSCR1"="     -5"' '"BSTLVL1"="      2"' '"BSTSCR2"="   1200"' \
    '"BSTLVL2"=" -32768"' || e2e_die "seed the registry"
run_and_quit outside
e2e_check "outside: a score of 70000 reads as absent" stored BSTSCR0 '      0'
e2e_check "outside: its level is kept" stored BSTLVL0 '      9'
e2e_check "outside: a score of -5 reads as absent" stored BSTSCR1 '      0'
e2e_check "outside: a score the game can make is kept" stored BSTSCR2 '   1200'
e2e_check "outside: a level of -32768 reads as absent" stored BSTLVL2 '      0'
e2e_check "outside: the speed is kept" stored SPEED 0
sed 's/^/  /' "$work/query.txt"

e2e_stop_display
e2e_finish
