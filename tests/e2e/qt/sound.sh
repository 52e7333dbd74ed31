#!/usr/bin/env bash
# Real sound: a PulseAudio server of our own with a null sink records what the
# program plays while the formation marches with sound on; the recording must
# hold the four march notes (280, 240, 230 and 220 Hz). The window runs under
# Xvfb so that direction keys can start play again after a lost cannon.
# Without any sound server the program must run on silently.
# Usage: sound.sh VORLAX_BINARY
set -uo pipefail
program=${1:?usage: sound.sh VORLAX_BINARY}
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
e2e_init qt-sound
e2e_limit_run 240
work=$E2E_WORK

# Settings of a player who switched sound on. Without a window manager the
# keyboard may come and go as the window maps: the pause that brings has
# tests of its own, and here the game must go on.
mkdir -p "$work/config/Brenmoor"
mkdir -p -m 700 "$work/quiet"
printf '[General]\nSOUND=1\nSPEED=1\nPauseOnFocusLoss=0\n' >"$work/config/Brenmoor/VRX.conf"

export HOME=$work
e2e_start_pulse
e2e_check "the sound server runs" e2e_pulse_runs

e2e_start_display 1024x768 || e2e_die "start Xvfb"

parec -d nul.monitor --raw --format=s16le --rate=44100 --channels=1 \
    --latency-msec=20 >"$work/rec.raw" 2>"$work/parec.log" &
recorder=$!
recording() { pactl list short source-outputs 2>/dev/null | grep -q .; }
e2e_wait_for 30 recording || echo "the recorder did not connect: $(cat "$work/parec.log")"
XDG_CONFIG_HOME=$work/config timeout 60 "$program" >"$work/game.log" 2>&1 &
game=$!
window=
find_window() { window=$(e2e_window '^Vorlax 2\.0$') && [ -n "$window" ]; }
e2e_wait_for 30 find_window
# Once drawn, the window keeps the keyboard; without a window manager it may
# still lose it as Qt settles its first focus, so each round gives it back.
drawn() { e2e_drawn "$window" "$work/shown.png"; }
[ -n "$window" ] && e2e_wait_for 30 drawn
# About ten seconds of play: the cannon goes left and right.
for _ in $(seq 16); do
    [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool keydown Left; sleep 0.3; xdotool keyup Left
    xdotool keydown Right; sleep 0.3; xdotool keyup Right
done
e2e_check "the program ran with sound on" kill -0 "$game"
kill "$game" 2>/dev/null
wait "$game" 2>/dev/null
kill -INT "$recorder" 2>/dev/null # lets it write what it holds
wait "$recorder" 2>/dev/null
echo "recorded $(wc -c <"$work/rec.raw") bytes"

# The tones heard: start, length, pitch.
python3 "$(dirname "${BASH_SOURCE[0]}")/../tones.py" "$work/rec.raw" >"$work/tones.txt"
echo "tones heard (start s, length ms, Hz):"
sed 's/^/  /' "$work/tones.txt"
heard() { awk -v want="$1" '$3 > want - 3 && $3 < want + 3 { found = 1 } END { exit !found }' "$work/tones.txt"; }
for note in 280 240 230 220; do
    e2e_check "the march note of $note Hz is heard" heard "$note"
done
e2e_check "march notes are short" awk '$3 > 215 && $3 < 285 && $2 > 60 { bad = 1 } END { exit bad }' "$work/tones.txt"

# No sound server at all: silent, and still running once its formation has
# marched, the march notes being asked for on the way.
XDG_RUNTIME_DIR=$work/quiet XDG_CONFIG_HOME=$work/config \
    PULSE_SERVER=unix:$work/quiet/none timeout 30 "$program" >"$work/silent.log" 2>&1 &
silent=$!
shown() { find_window && e2e_drawn "$window" "$1"; }
marched() { shown "$work/later.png" && e2e_differ "$work/first.png" "$work/later.png"; }
runs_on() { e2e_wait_for 30 shown "$work/first.png" && e2e_wait_for 30 marched && kill -0 "$silent"; }
window=
e2e_check "without a sound server the program runs on" runs_on
kill "$silent" 2>/dev/null
wait "$silent" 2>/dev/null

e2e_finish
