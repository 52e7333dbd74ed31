#!/usr/bin/env bash
# Real sound from the Windows program under Wine, whose beep service is
# silent: a PulseAudio server of our own with a null sink records what the
# program plays once Options has Sound On; the recording must hold the four
# march notes (280, 240, 230 and 220 Hz), each as short as the game asks.
# Usage: tests/e2e/wine/sound.sh [PATH/TO/vorlax.exe]
#   Without a path, vorlax.exe is built in $VORLAX_WIN32_BUILD (build-win32).
#   VORLAX_E2E_KEEP=1 keeps the work directory (recording, screenshots, logs);
#   VORLAX_E2E_SHOTS=DIR also copies a screenshot of the game with sound on there.
#   VORLAX_E2E_TIME_LIMIT bounds the whole run in seconds (default 240).
# Prints PASS/FAIL per check and a final "N passed, N failed" line; exits
# non-zero when a check failed or the run could not be set up.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
source "$here/../lib.sh"
e2e_init wine-sound
e2e_limit_run "${VORLAX_E2E_TIME_LIMIT:-240}"
work=$E2E_WORK
shots=${VORLAX_E2E_SHOTS:-}

needs_sim=no
source "$here/programs.sh"

# The sound server first: Wine's audio driver finds it through
# XDG_RUNTIME_DIR when the program opens its device.
export HOME=$work
e2e_start_pulse || e2e_die "start the sound server"
e2e_start_display 1024x768 || e2e_die "start Xvfb"
e2e_start_wm || e2e_die "start the window manager"
e2e_wine_prefix || e2e_die "make the Wine prefix"

game_pid=
running() { [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; }
window_ready() { probe window >"$work/window.txt" && grep -q '^client ' "$work/window.txt"; }
xid=
find_xid() { xid=$(e2e_window '^Vorlax 2\.0$') && [ -n "$xid" ]; }
focus() {
    xdotool windowactivate --sync "$xid" >/dev/null 2>&1
    xdotool windowfocus --sync "$xid" >/dev/null 2>&1
    sleep 0.2
}

parec -d nul.monitor --raw --format=s16le --rate=44100 --channels=1 \
    --latency-msec=20 >"$work/rec.raw" 2>"$work/parec.log" &
recorder=$!
recording() { pactl list short source-outputs 2>/dev/null | grep -q .; }
e2e_wait_for 30 recording || e2e_die "the recorder did not connect: $(cat "$work/parec.log")"

(cd "$work" && exec wine "$exe" >"$work/game.log" 2>&1) &
game_pid=$!
e2e_wait_for 40 window_ready || e2e_die "the game's window"
e2e_wait_for 20 find_xid || e2e_die "the game's X window"
read -r _ cx cy _ _ < <(grep '^client ' "$work/window.txt")

# --- Options: Sound On, then OK ----------------------------------------------------------------
dialog_shown() { probe dialog "$1" >"$work/dialog.txt"; }
dialog_gone() { ! probe dialog "$1" >/dev/null; }
click() { # control id of the dialog last probed
    local x y
    read -r x y < <(awk -v id="$1" '$1 == "control" && $2 == id { print $3, $4 }' "$work/dialog.txt")
    [ -n "$x" ] && xdotool mousemove --sync "$x" "$y" click 1
}
check_of() { awk -v id="$1" '$1 == "control" && $2 == id { print $5 }' "$work/dialog.txt"; }
sound_on() { dialog_shown Options && [ "$(check_of 276)" = 1 ]; }
clicked_on() { sound_on || { click 276; sound_on; }; }
focus
xdotool key alt+o
e2e_wait_for 30 dialog_shown Options || e2e_die "Options did not open"
e2e_wait_for 10 clicked_on || e2e_die "Sound On clicked, the checks are not: $(grep control "$work/dialog.txt" | tr '\n' ' ')"
click 301
e2e_wait_for 30 dialog_gone Options || e2e_die "Options still open after OK"
e2e_pass "Options takes Sound On"

# The menu paused the game: P plays on.
client_shot() { # output
    import -window root "$work/root.png" 2>/dev/null &&
        convert "$work/root.png" -crop "480x400+$cx+$cy" +repage "$1"
}
moves() { client_shot "$work/m1.png" && sleep 0.3 && client_shot "$work/m2.png" && e2e_differ "$work/m1.png" "$work/m2.png"; }
play_on() { focus; xdotool key p; e2e_wait_for 3 moves; }
e2e_check "P plays on after Options" e2e_wait_for 30 play_on

# About ten seconds of play: the cannon goes left and right (a direction key
# also starts play again after a lost cannon).
for _ in $(seq 16); do
    xdotool keydown Left; sleep 0.3; xdotool keyup Left
    xdotool keydown Right; sleep 0.3; xdotool keyup Right
done
client_shot "$work/sound-on.png" && [ -n "$shots" ] && mkdir -p "$shots" && cp "$work/sound-on.png" "$shots/sound-on.png"
e2e_check "the program ran with sound on" running
probe post main 0x111 258 0 >/dev/null
e2e_wait_for 20 eval '! running' || kill "$game_pid" 2>/dev/null
kill -INT "$recorder" 2>/dev/null # lets it write what it holds
wait "$recorder" 2>/dev/null
echo "recorded $(wc -c <"$work/rec.raw") bytes"

# The tones heard: start, length, pitch.
python3 "$here/../tones.py" "$work/rec.raw" >"$work/tones.txt"
echo "tones heard: $(wc -l <"$work/tones.txt") (start s, length ms, Hz), the first 40:"
head -40 "$work/tones.txt" | sed 's/^/  /'
# A march note lasts 10 ms: heard alone, its stretch is 10 ms give or take
# a few samples at either end.
heard() { awk -v want="$1" '$3 > want - 3 && $3 < want + 3 && $2 >= 8 && $2 <= 12 { n++ }
    END { printf "%d", n; exit !n }' "$work/tones.txt"; }
for note in 280 240 230 220; do
    n=$(heard "$note")
    e2e_check "the march note of $note Hz is heard, 10 ms long ($n times)" test "${n:-0}" -gt 0
done
e2e_check "march notes are short" awk '$3 > 215 && $3 < 285 && $2 > 60 { bad = 1 } END { exit bad }' "$work/tones.txt"

e2e_stop_display
e2e_finish
