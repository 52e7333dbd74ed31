#!/usr/bin/env bash
# A real game recorded by the Linux program under Xvfb and replayed by the
# simulator: a minute of play through real keys (moves, shots, Options
# changed, a repaint after minimise and restore, the close button), then
# `vorlax-sim --replay` must verify every checkpoint of it, its trace with the
# speed and state of every line of the program's tick log. And the other way:
# a game of the simulator's played back by `vorlax --replay` in the window.
# Usage: record_replay.sh VORLAX_BINARY [VORLAX_SIM]
#   VORLAX_SIM defaults to vorlax-sim beside the program.
#   VORLAX_E2E_RECORDING=FILE keeps a copy of the recording.
set -uo pipefail
program=${1:?usage: record_replay.sh VORLAX_BINARY [VORLAX_SIM]}
sim=${2:-$(dirname "$program")/vorlax-sim}
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/options_dialog.sh"
e2e_init qt-record-replay
e2e_limit_run 300
work=$E2E_WORK
recording=$work/game.rec
mkdir -m 700 "$work/run"
[ -x "$sim" ] || e2e_die "no simulator at $sim"

PLAY_SECONDS=62 # of play, as a player plays

window=
started() { window=$(e2e_window '^Vorlax 2\.0$') && [ -n "$window" ]; }
map_state() { xwininfo -id "$window" 2>/dev/null | awk '/Map State:/ { print $3 }'; }
unmapped() { [ "$(map_state)" != IsViewable ]; }
viewable() { [ "$(map_state)" = IsViewable ]; }
focus() { xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"; }
hold() { # key, seconds: a held key, as a player holds it
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

e2e_start_display 1024x768 || e2e_die "start Xvfb"
e2e_start_wm || e2e_die "start the window manager"

# The game goes on while Options is up, as this script plays it; the pause
# that a lost keyboard brings has tests of its own.
mkdir -p "$work/config/Brenmoor"
printf '[General]\nPauseOnFocusLoss=0\n' >"$work/config/Brenmoor/VRX.conf"
XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run "$program" --record "$recording" \
    --tick-log "$work/ticks.log" >"$work/game.log" 2>&1 &
game=$!
e2e_wait_for 30 started && e2e_wait_for 30 e2e_drawn "$window" "$work/first.png" ||
    e2e_die "the game window appears and shows the playfield"
focus

options_changed=false
restored=false
started_at=$SECONDS
round=0
while [ $((SECONDS - started_at)) -lt "$PLAY_SECONDS" ]; do
    round=$((round + 1))
    hold Left 0.4
    xdotool key space
    hold Right 0.4
    xdotool key space
    sleep 1.5 # the player watches the formation
    if [ "$round" -eq 5 ]; then
        xdotool key alt+o
        if e2e_wait_for 20 options_up; then
            click_item "$TURBO"
            click_item "$SOUND_ON"
            click_item "$OK"
            e2e_wait_for 20 options_gone && options_changed=true
        fi
        focus
    fi
    if [ "$round" -eq 10 ]; then
        xdotool windowminimize "$window"
        if e2e_wait_for 20 unmapped; then
            xdotool windowmap "$window" 2>/dev/null
            focus
            e2e_wait_for 20 viewable && restored=true
        fi
        focus
    fi
done
e2e_check "Options opened, changed and closed with OK" $options_changed
e2e_check "the window was minimised and restored" $restored
echo "played $((SECONDS - started_at)) s in $round rounds"

# The close button's request (the window manager's Alt+F4) quits the game.
xdotool key alt+F4
ended() { ! kill -0 "$game" 2>/dev/null; }
if e2e_wait_for 20 ended; then
    wait "$game"
    e2e_check "the program ends with 0 at the close request" test $? -eq 0
else
    e2e_fail "the program ends at the close request"
    kill "$game" 2>/dev/null
    wait "$game" 2>/dev/null
fi
e2e_check "the program said nothing" test ! -s "$work/game.log"
[ -s "$work/game.log" ] && sed 's/^/  program: /' "$work/game.log"

# --- what the recording holds ---------------------------------------------------
# Each input after where it came: "TICKS SLEEPS+MS".
has() { grep -qE "^[0-9]+ [0-9]+\+[0-9]+ $1" "$recording"; }
for input in "keydown 37" "keydown 39" "keydown 32" "menu 259" \
    "dialog-click 340 301 options 2 1" "close"; do
    e2e_check "the recording holds \"$input\"" has "$input"
done
paints=$(grep -cE '^[0-9]+ [0-9]+\+[0-9]+ paint$' "$recording")
e2e_check "the recording holds the repaints after the restore ($paints)" test "${paints:-0}" -ge 2
ticks=$(awk '$3 == "end" { print $1 }' "$recording")
echo "recording: $(wc -l <"$recording") lines, ${ticks:-no end,} ticks, $(wc -c <"$recording") bytes"
e2e_check "the recording ends with its end line after 3000 ticks or more" test "${ticks:-0}" -ge 3000

# --- the simulator's replay ---------------------------------------------------------
verdict=$("$sim" --replay "$recording" --trace "$work/replay.jsonl" 2>&1)
status=$?
echo "replay: $verdict"
e2e_check "vorlax-sim --replay verifies it" test "$status" -eq 0
e2e_check "the replay's tick lines have the tick log's speed and state" \
    python3 "$(dirname "${BASH_SOURCE[0]}")/../tick_log_vs_trace.py" "$work/ticks.log" \
    "$work/replay.jsonl"
e2e_check "the verdict is one line of verification" grep -qx "replay verified: $ticks ticks, [0-9]* checkpoints" <<<"$verdict"
[ -n "${VORLAX_E2E_RECORDING:-}" ] && cp "$recording" "$VORLAX_E2E_RECORDING"

# --- the desktop's replay ---------------------------------------------------------
# A short game of the simulator's, played back in the window: the player's
# keys change nothing (it still verifies), the title says so at the end, the
# close button ends it, and nothing is stored.
short=$work/short.rec
"$sim" --autopilot --until 8000 --record "$short" >/dev/null || e2e_die "record a short game"
XDG_CONFIG_HOME=$work/replay-config XDG_RUNTIME_DIR=$work/run "$program" --replay "$short" \
    >"$work/replay.log" 2>&1 &
game=$!
replaying() { window=$(e2e_window '^Vorlax 2\.0 - replay$') && [ -n "$window" ]; }
replay_ended() { window=$(e2e_window '^Vorlax 2\.0 - replay ended') && [ -n "$window" ]; }
if e2e_wait_for 30 replaying; then
    focus
    hold Right 0.5
    xdotool key space
fi
if e2e_wait_for 60 replay_ended; then
    title=$(xdotool getwindowname "$window")
    echo "desktop replay: $title"
    e2e_check "the desktop's replay ends verified, the player's keys ignored" \
        test "$title" = "Vorlax 2.0 - replay ended, verified"
    import -window "$window" "$work/replay-end.png" 2>/dev/null
    focus
    xdotool key alt+F4
    if e2e_wait_for 20 ended; then
        wait "$game"
        e2e_check "the replay ends with 0 at the close request" test $? -eq 0
    else
        e2e_fail "the replay ends at the close request"
    fi
else
    e2e_fail "the desktop's replay ends and says so in its title"
fi
kill "$game" 2>/dev/null
wait "$game" 2>/dev/null
e2e_check "the replay stored nothing" test ! -e "$work/replay-config/Brenmoor/VRX.conf"
e2e_finish
