#!/usr/bin/env bash
# A game recorded by the Windows program under Wine replays in the simulator.
# Usage: tests/e2e/wine/record_replay.sh [PATH/TO/vorlax.exe]
#   Without a path, vorlax.exe is built in $VORLAX_WIN32_BUILD (build-win32).
#   The replay runs in vorlax-sim: $VORLAX_SIM, or the one built in
#   $VORLAX_SIM_BUILD (build-win32-native).
#   VORLAX_E2E_KEEP=1 keeps the work directory (the recording, logs).
#   VORLAX_E2E_TIME_LIMIT bounds the whole run in seconds (default 420).
# `vorlax.exe --record` is played through the X server as a user plays:
# moves both ways and shots for at least a minute, Options changed (another
# speed and Sound On, then OK), the window minimised and restored, and Quit
# from the keyboard (Alt+G, Q). The program must end with 0 and the file
# hold those inputs and its end; `vorlax-sim --replay` must find every
# checkpoint of it equal.
# Prints PASS/FAIL per check and a final "N passed, N failed" line; exits
# non-zero when a check failed or the run could not be set up.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
source "$here/../lib.sh"
e2e_init wine-record
e2e_limit_run "${VORLAX_E2E_TIME_LIMIT:-420}"
work=$E2E_WORK

# --- the programs ---------------------------------------------------------------------
source "$here/programs.sh"

# --- X server, window manager, Wine prefix -----------------------------------------
e2e_start_display 1024x768 || e2e_die "start Xvfb"
e2e_start_wm || e2e_die "start the window manager"
e2e_wine_prefix || e2e_die "make the Wine prefix"

rec=$work/game.rec
# Minimising and the menus leave the game running here, so the recording
# goes on through them: the pause on a loss of the keyboard has its own
# test (focus_pause.sh).
printf '%s\r\n' REGEDIT4 "" '[HKEY_CURRENT_USER\Software\Brenmoor\VRX]' '"PauseOnFocusLoss"="0"' \
    >"$work/settings.reg" && (cd "$work" && timeout 60 wine regedit /S settings.reg >/dev/null 2>&1) ||
    e2e_die "seed the registry"
running() { [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; }
game_pid=

# --- the recording, as the file stands -------------------------------------------------
# The file is flushed at each checkpoint: what is in it is whole up to the
# last check line.
last_check() { awk '$2 == "check" { t = $1 } END { print t + 0 }' "$rec" 2>/dev/null; }
checked_past() { [ "$(last_check)" -gt "$1" ]; }
# A line after the check line of tick T, whose fields from the third on (an
# input's after "TICKS SLEEPS+MS") match the pattern.
after_check() { # tick, awk pattern
    awk -v t="$1" 'seen && '"$2"' { found = 1 } $2 == "check" && $1 == t { seen = 1 }
        END { exit !found }' "$rec"
}

# --- start --------------------------------------------------------------------------------
window_ready() { probe window >"$work/window.txt" && grep -q '^window ' "$work/window.txt"; }
# The recording is named as a Windows path: the Z: drive is the root.
(cd "$work" && exec wine "$exe" --record "Z:${rec//\//\\}" --tick-log "Z:${work//\//\\}\\ticks.log" \
    >"$work/game.log" 2>&1) &
game_pid=$!
e2e_wait_for 40 window_ready || e2e_die "the game's window"
xid=
find_xid() { xid=$(e2e_window '^Vorlax 2\.0$') && [ -n "$xid" ]; }
e2e_wait_for 20 find_xid || e2e_die "the game's X window"
e2e_wait_for 20 checked_past 0 || e2e_die "the recording's first checkpoint"
e2e_pass "vorlax.exe --record writes its checkpoints"

focus() {
    [ -n "$E2E_WM_PID" ] && xdotool windowactivate --sync "$xid" >/dev/null 2>&1
    xdotool windowfocus --sync "$xid" >/dev/null 2>&1
    sleep 0.2
}
tap() { xdotool keydown "$1"; sleep 0.05; xdotool keyup "$1"; }
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
# One round of play: left, a shot, right, a shot.
play_round() {
    focus
    hold Left 0.6
    tap space
    sleep 0.3
    hold Right 0.6
    tap space
    sleep 0.3
}
play_for() { # seconds
    local end=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$end" ] && running; do play_round; done
}

started=$SECONDS
play_for 15

# --- Options: another speed and Sound On -----------------------------------------------
dialog_shown() { probe dialog "$1" >"$work/dialog.txt"; }
dialog_gone() { ! probe dialog "$1" >/dev/null; }
click() { # control id of the dialog last probed
    local x y
    read -r x y < <(awk -v id="$1" '$1 == "control" && $2 == id { print $3, $4 }' "$work/dialog.txt")
    [ -n "$x" ] && xdotool mousemove --sync "$x" "$y" click 1
}
check_of() { awk -v id="$1" '$1 == "control" && $2 == id { print $5 }' "$work/dialog.txt"; }
checks() { echo "$(check_of 106)$(check_of 107)$(check_of 108) $(check_of 275)$(check_of 276)"; }
checks_are() { dialog_shown Options && [ "$(checks)" = "$1" ]; }
# Clicked again from where the dialog is now, should the window manager
# still have been placing it: a radio button stays checked.
clicked() { checks_are "$2" || { click "$1"; checks_are "$2"; }; }
focus
xdotool key alt+o
if e2e_wait_for 30 dialog_shown Options; then
    c=$(checks)
    if [ "$c" = "010 10" ]; then e2e_pass "Options opens with the defaults, Normal and Sound Off"
    else e2e_fail "Options opened with checks '$c', expected '010 10'"; fi
    e2e_wait_for 10 clicked 108 "001 10" || e2e_fail "Turbo clicked, the checks are '$(checks)'"
    e2e_wait_for 10 clicked 276 "001 01" || e2e_fail "Sound On clicked, the checks are '$(checks)'"
    click 301
    if e2e_wait_for 30 dialog_gone Options; then e2e_pass "Options' OK ends the dialog"
    else e2e_fail "Options still open after OK"; fi
else
    e2e_fail "Options did not open"
fi
play_for 15

# --- a repaint after minimise and restore -----------------------------------------------
# Lines after the checkpoint written while the window was down came after
# the minimise; the restore comes after that checkpoint was seen.
iconic() { xprop -id "$xid" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
shown() { xprop -id "$xid" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; }
xdotool windowminimize --sync "$xid" >/dev/null 2>&1
down_at=
if e2e_wait_for 20 iconic; then
    down_at=$(last_check)
    e2e_wait_for 30 checked_past "$down_at" || e2e_fail "no checkpoint while minimised"
    down_at=$(last_check)
    xdotool windowmap --sync "$xid" >/dev/null 2>&1
    xdotool windowactivate --sync "$xid" >/dev/null 2>&1
    if e2e_wait_for 20 shown; then e2e_pass "the window is minimised and restored"
    else e2e_fail "the window is not shown again after its restore"; fi
else
    e2e_fail "the window does not minimise"
fi
play_for 10

# --- play on until a minute has passed and the recording holds 3000 ticks ------------
played_enough() { checked_past 3000 && [ $((SECONDS - started)) -ge 60 ]; }
until played_enough || ! running; do play_round; done
echo "played $((SECONDS - started)) s, recorded up to tick $(last_check)"

# --- Quit from the keyboard: the Game menu's mnemonic, then Quit's ---------------------
ended() { ! running; }
status=
for _ in 1 2 3; do
    focus
    xdotool key alt+g && sleep 0.3 && xdotool key q
    e2e_wait_for 20 ended && break
    xdotool key Escape Escape
done
if ended; then
    wait "$game_pid"
    status=$?
    game_pid=
    e2e_check "Quit ends the program with 0 (status $status)" test "$status" -eq 0
else
    e2e_die "the program still runs after Quit"
fi

# --- what the recording holds ------------------------------------------------------------
holds() { grep -Eq "^[0-9]+ [0-9]+\+[0-9]+ $1" "$rec"; }
for key in 37 39 32; do
    e2e_check "the recording holds a keydown of $key" holds "keydown $key\$"
done
e2e_check "the recording holds the Options command" holds 'menu 259$'
# Turbo (2) and Sound On (1), as clicked, are what the handler took.
e2e_check "the recording holds Options' OK with Turbo and Sound On" \
    holds 'dialog-click 340 301 options 2 1$'
if [ -n "$down_at" ] && after_check "$down_at" '$3 == "paint"'; then
    e2e_pass "the recording holds a paint after the restore (past tick $down_at)"
else e2e_fail "no paint in the recording after the restore (past tick ${down_at:-?})"; fi
end_line=$(grep -E '^[0-9]+ [0-9]+\+[0-9]+ end [0-9a-f]{16} ' "$rec" | tail -1)
if [ -n "$end_line" ] && [ "$(tail -1 "$rec")" = "$end_line" ]; then
    e2e_pass "the recording ends with its end line"
else e2e_fail "the recording's last line is not its end: $(tail -1 "$rec" | cut -c1-80)"; fi
echo "recording: $(wc -l <"$rec") lines, $(awk '$3 == "end" { print $1 }' "$rec") ticks," \
    "$(wc -c <"$rec") bytes"

# --- the replay ---------------------------------------------------------------------------------
"$sim" --replay "$rec" --trace "$work/replay.jsonl" >"$work/replay.txt" 2>&1
replayed=$?
verdict=$(tail -1 "$work/replay.txt")
echo "replay: $verdict (exit $replayed)"
ticks=$(sed -n 's/^replay verified: \([0-9]*\) ticks.*/\1/p' <<<"$verdict")
if [ "$replayed" = 0 ] && [ -n "$ticks" ] && [ "$ticks" -ge 3000 ]; then
    e2e_pass "vorlax-sim --replay verifies the recording ($ticks ticks)"
else e2e_fail "vorlax-sim --replay: $verdict (exit $replayed)"; fi
e2e_check "the replay's tick lines have the tick log's speed and state" \
    python3 "$(dirname "${BASH_SOURCE[0]}")/../tick_log_vs_trace.py" "$work/ticks.log" \
    "$work/replay.jsonl"

e2e_stop_display
e2e_finish
