#!/bin/sh
# Real sound: a PulseAudio server of our own with a null sink records what the
# program plays while the formation marches with sound on; the recording must
# hold the four march notes (280, 240, 230 and 220 Hz). The window runs under
# Xvfb so that direction keys can start play again after a lost cannon.
# Without any sound server the program must run on silently.
# Usage: sound.sh VORLAX_BINARY
set -u
program=${1:?usage: sound.sh VORLAX_BINARY}
work=$(mktemp -d)
passed=0
failed=0
check() { # name, command...
    name=$1
    shift
    if "$@"; then passed=$((passed + 1)); echo "ok   $name"; else failed=$((failed + 1)); echo "FAIL $name"; fi
}
cleanup() {
    [ -n "${game:-}" ] && kill "$game" 2>/dev/null
    [ -n "${recorder:-}" ] && kill "$recorder" 2>/dev/null
    [ -n "${silent:-}" ] && kill "$silent" 2>/dev/null
    [ -n "${display_server:-}" ] && kill "$display_server" 2>/dev/null
    XDG_RUNTIME_DIR=$work/run pulseaudio --kill 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Settings of a player who switched sound on.
mkdir -p "$work/config/Brenmoor" "$work/run" "$work/quiet"
printf '[General]\nSOUND=1\nSPEED=1\n' >"$work/config/Brenmoor/VRX.conf"

export XDG_RUNTIME_DIR=$work/run HOME=$work
timeout 60 pulseaudio -D --exit-idle-time=-1 --disallow-exit -n \
    --load="module-null-sink sink_name=nul" --load="module-native-protocol-unix" \
    >"$work/pulse.log" 2>&1
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
server_runs() { pactl info >/dev/null 2>&1; }
check "the sound server runs" server_runs
pactl set-default-sink nul

display=:$((190 + $$ % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
display_server=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

timeout 30 parec -d nul.monitor --raw --format=s16le --rate=44100 --channels=1 \
    --latency-msec=20 >"$work/rec.raw" 2>"$work/parec.log" &
recorder=$!
sleep 0.5
XDG_CONFIG_HOME=$work/config timeout 60 "$program" >"$work/game.log" 2>&1 &
game=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Vorlax 2\.0$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
# About ten seconds of play: the cannon goes left and right.
for _ in $(seq 16); do
    xdotool keydown Left; sleep 0.3; xdotool keyup Left
    xdotool keydown Right; sleep 0.3; xdotool keyup Right
done
check "the program ran with sound on" kill -0 "$game"
kill "$game" 2>/dev/null
wait "$game" 2>/dev/null
game=""
kill -INT "$recorder" 2>/dev/null # lets it write what it holds
wait "$recorder" 2>/dev/null
recorder=""
echo "recorded $(wc -c <"$work/rec.raw") bytes"

# Each stretch of sound is one tone; its pitch from the mean distance of
# the rising edges of the square wave.
python3 - "$work/rec.raw" >"$work/tones.txt" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
rate, gap = 44100, 44100 * 3 // 1000
tones, start, quiet = [], None, 0
def finish(begin, end):
    edges = [i for i in range(begin + 1, end) if samples[i - 1] <= 0 < samples[i]]
    if end - begin >= rate * 5 // 1000 and len(edges) >= 2:
        period = (edges[-1] - edges[0]) / (len(edges) - 1)
        tones.append((begin / rate, (end - begin) * 1000 / rate, rate / period))
for i, s in enumerate(samples):
    if abs(s) > 1000:
        if start is None: start = i
        quiet = 0
    elif start is not None:
        quiet += 1
        if quiet > gap:
            finish(start, i - quiet)
            start, quiet = None, 0
if start is not None: finish(start, len(samples))
for at, ms, hz in tones: print("%.3f %.1f %.1f" % (at, ms, hz))
PY
echo "tones heard (start s, length ms, Hz):"
sed 's/^/  /' "$work/tones.txt"
heard() { awk -v want="$1" '$3 > want - 3 && $3 < want + 3 { found = 1 } END { exit !found }' "$work/tones.txt"; }
for note in 280 240 230 220; do
    check "the march note of $note Hz is heard" heard "$note"
done
check "march notes are short" awk '$3 > 215 && $3 < 285 && $2 > 60 { bad = 1 } END { exit bad }' "$work/tones.txt"

# No sound server at all: silent, and still running.
XDG_RUNTIME_DIR=$work/quiet XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen \
    PULSE_SERVER=unix:$work/quiet/none timeout 30 "$program" >"$work/silent.log" 2>&1 &
silent=$!
sleep 3
check "without a sound server the program runs on" kill -0 "$silent"
kill "$silent" 2>/dev/null
wait "$silent" 2>/dev/null
silent=""

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
