#!/usr/bin/env bash
# The Linux program as a score server's client under Xvfb, through real
# keys, against the real server on the loopback address with a SQLite file
# of its own: `vorlax --scores URL` asks for a session at the start and at
# New, a game played at Turbo (the cannon swept from side to side, never
# firing, so the bombs end it soon) ends in the host's name dialog, the name
# typed there submits the game, the verdict shows over the picture, and the
# live board lists it with the recording the program made (with the session
# given at New) in a temporary file of its own, gone once the program ends.
# Nothing is stored. A bad address ends the program before it starts.
# Usage: score_server.sh VORLAX_BINARY [VORLAX_SCORES [VORLAX_SIM]]
#   VORLAX_SCORES and VORLAX_SIM default to the programs beside VORLAX_BINARY.
set -uo pipefail
program=${1:?usage: score_server.sh VORLAX_BINARY [VORLAX_SCORES [VORLAX_SIM]]}
scores=${2:-$(dirname "$program")/vorlax-scores}
sim=${3:-$(dirname "$program")/vorlax-sim}
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
e2e_init qt-score-server
e2e_limit_run 300
work=$E2E_WORK
[ -x "$scores" ] || e2e_die "no score server at $scores"
[ -x "$sim" ] || e2e_die "no simulator at $sim"
mkdir -m 700 "$work/run" "$work/tmp"
NAME='Eve & co+1%'

# --- the server -----------------------------------------------------------------------
"$scores" serve --listen 127.0.0.1:0 --db "$work/scores.db" --sim "$sim" >"$work/server.log" 2>&1 &
listening() { grep -qE '^listening on [0-9.]+:[0-9]+$' "$work/server.log"; }
e2e_wait_for 30 listening || e2e_die "the score server starts"
url="http://$(sed -n '1s/^listening on //p' "$work/server.log")"
echo "server: $url"
sessions() { python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM sessions").fetchone()[0])' \
    "$work/scores.db"; }
sessions_are() { [ "$(sessions)" = "$1" ]; }
# The live board of Turbo: "SCORE ID" of the entry under NAME, once it is there.
board_entry() {
    python3 - "$url/api/scores?speed=2&limit=100" "$NAME" <<'EOF'
import json, sys, urllib.request
board = json.load(urllib.request.urlopen(sys.argv[1], timeout=10))
for entry in board["live"]:
    if entry["name"] == sys.argv[2]:
        print(entry["score"], entry["id"])
EOF
}
listed() { entry=$(board_entry) && [ -n "$entry" ]; }

e2e_start_display 1024x768 || e2e_die "start Xvfb"
e2e_start_wm || e2e_die "start the window manager"

# --- a bad address: said, and nothing runs -------------------------------------------
XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run "$program" --scores https://127.0.0.1:1 \
    >"$work/bad.log" 2>&1 &
bad=$!
box=
box_up() { box=$(e2e_window '^Erreur$') && [ -n "$box" ]; }
if e2e_wait_for 30 box_up; then
    xdotool windowfocus --sync "$box" 2>/dev/null
    xdotool key Return
fi
bad_ended() { ! kill -0 "$bad" 2>/dev/null; }
e2e_wait_for 20 bad_ended || kill "$bad" 2>/dev/null
wait "$bad"
e2e_check "a bad address ends the program with 2" test $? -eq 2
e2e_check "it says why" grep -q '^vorlax: option --scores: .*plain http only' "$work/bad.log"
e2e_check "no session was asked for" sessions_are 0

# --- a game played and submitted ----------------------------------------------------------
mkdir -p "$work/config/Brenmoor"
printf '[General]\nSPEED=2\n' >"$work/config/Brenmoor/VRX.conf"
TMPDIR=$work/tmp XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run \
    "$program" --scores "$url" >"$work/game.log" 2>&1 &
game=$!
window=
started() { window=$(e2e_window '^Vorlax 2\.0$') && [ -n "$window" ]; }
e2e_wait_for 30 started && e2e_wait_for 30 e2e_drawn "$window" "$work/first.png" ||
    e2e_die "the game window appears and shows the playfield"
focus() { xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"; }
focus
e2e_check "a session is asked for at the start" e2e_wait_for 20 sessions_are 1
scratch=$(ls -d "$work"/tmp/vorlax-scores-* 2>/dev/null)
e2e_check "the shell records into a temporary file of the host's" test -f "$scratch/game.rec"

xdotool key alt+g n # Game > New
e2e_check "a session is asked for at New" e2e_wait_for 20 sessions_are 2

hold() { # key, seconds: a held key, as a player holds it
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}
dialog=
asked() { dialog=$(e2e_window '^Vorlax 2\.0 - score server$') && [ -n "$dialog" ]; }
played_at=$SECONDS
until asked || [ $((SECONDS - played_at)) -ge 150 ]; do
    hold Left 0.5
    hold Right 0.5
done
e2e_check "the game ends and the name is asked for" test -n "$dialog"
echo "played $((SECONDS - played_at)) s"
[ -n "$dialog" ] || e2e_die "no name dialog"
import -window "$dialog" "$work/dialog.png" 2>/dev/null
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool type --delay 20 "$NAME"
xdotool key Return

verdict_told() { grep -q "^vorlax: $NAME's game verified: [0-9]* points, level [0-9]*, on the live board$" "$work/game.log"; }
e2e_check "the verdict is told: verified, live" e2e_wait_for 60 verdict_told
entry=
e2e_check "the live board lists the game under the name typed" e2e_wait_for 30 listed
read -r score id <<<"${entry:-none none}"
echo "board: score $score, run $id; told: $(grep "game verified" "$work/game.log")"
e2e_check "the board's score is the one told" grep -q "verified: $score points" "$work/game.log"
focus
# The verdict over the picture: the playfield's top rows, black in a game
# over, hold the notice's box and its white text.
import -window "$window" "$work/verdict.png" 2>/dev/null
menu=$(($(convert "$work/verdict.png" -format %h info:) - 400))
convert "$work/verdict.png" -crop "480x22+0+$menu" +repage "$work/notice.png"
white=$(convert "$work/notice.png" -colorspace gray -threshold 70% -format '%[fx:int(mean*w*h)]' info:)
e2e_check "the verdict shows over the picture (${white:-0} white pixels at its top)" \
    test "${white:-0}" -ge 50

python3 -c 'import sys, urllib.request
sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1], timeout=10).read())' \
    "$url/api/runs/$id/recording" >"$work/run.rec"
e2e_check "the recording is the Qt program's" grep -qx 'host qt' "$work/run.rec"
e2e_check "it carries a session after the New" \
    awk '/ menu 257$/ { new = 1 } new && / session [A-Za-z0-9_-]+$/ { found = 1 } END { exit !found }' \
    "$work/run.rec"
e2e_check "vorlax-sim verifies it" "$sim" --replay "$work/run.rec"

xdotool key alt+g n # the next game asks for its own session, and the notice goes
e2e_check "a session is asked for at the next New" e2e_wait_for 20 sessions_are 3
xdotool key alt+F4
ended() { ! kill -0 "$game" 2>/dev/null; }
if e2e_wait_for 20 ended; then
    wait "$game"
    e2e_check "the program ends with 0 at the close request" test $? -eq 0
else
    e2e_fail "the program ends at the close request"
fi
e2e_check "the temporary recording is gone" test -z "$(ls -A "$work/tmp" | grep vorlax-scores)"
e2e_check "nothing of the server's is stored" \
    test -z "$(grep -i -e score -e session "$work/config/Brenmoor/VRX.conf")"
e2e_check "the program said nothing but the verdict" \
    test "$(grep -cv "^vorlax: $NAME's game verified" "$work/game.log")" -eq 0
sed 's/^/  program: /' "$work/game.log"
e2e_finish
