#!/usr/bin/env bash
# The end of the session from outside, on the real program under Xvfb: a
# SIGTERM mid-game ends it promptly with 0 and the choices made in Options
# saved (the speed and sound and the best scores, in the QSettings file); a
# second start reads them back, and a SIGHUP while its Options dialog is up
# ends it the same way, the dialog's choices (the ones read) taken and saved.
# Usage: session_end.sh VORLAX_BINARY
set -uo pipefail
program=${1:?usage: session_end.sh VORLAX_BINARY}
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/options_dialog.sh"
e2e_init qt-session-end
e2e_limit_run 240
work=$E2E_WORK
store=$work/config/Brenmoor/VRX.conf
mkdir -m 700 "$work/run"

game=
window=
started() { window=$(e2e_window '^Vorlax 2\.0$') && [ -n "$window" ]; }
start_game() { # name
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run "$program" >"$work/$1.log" 2>&1 &
    game=$!
    window=
    if ! e2e_wait_for 30 started || ! e2e_wait_for 30 e2e_drawn "$window" "$work/$1-first.png"; then
        e2e_die "$1: the game window appears and shows the playfield"
    fi
    xdotool windowfocus --sync "$window" 2>/dev/null
}
# The window's picture differs from an earlier one.
marched() { # earlier picture, scratch file
    import -window "$window" "$2" 2>/dev/null && e2e_differ "$1" "$2"
}
open_options() {
    xdotool key alt+o
    e2e_wait_for 20 options_up
}

ended() { ! kill -0 "$game" 2>/dev/null; }
# end_by SIGNAL NAME: the signal ends the program with 0 within a few seconds.
end_by() {
    local sent status
    sent=$(date +%s%N)
    kill -"$1" "$game"
    if e2e_wait_for 15 ended; then
        wait "$game"
        status=$?
        echo "$2: ended $((($(date +%s%N) - sent) / 1000000)) ms after SIG$1, status $status"
        e2e_check "$2: SIG$1 ends the program with 0" test "$status" -eq 0
    else
        e2e_fail "$2: SIG$1 ends the program within 15 s"
        kill -KILL "$game" 2>/dev/null
        wait "$game" 2>/dev/null
    fi
    [ -s "$work/$2.log" ] && sed 's/^/  program: /' "$work/$2.log"
    game=
}

# stored NAME VALUE: the file holds that value as the program writes it, the
# digits and their NUL.
stored() { grep -qxF "$1=@ByteArray($2\\0)" "$store" 2>/dev/null; }
best_scores_stored() {
    local i
    for i in 0 1 2; do grep -q "^BSTSCR$i=" "$store" 2>/dev/null || return 1; done
}

e2e_start_display 1024x768 || e2e_die "start Xvfb"
e2e_start_wm || e2e_die "start the window manager"

# --- first start: no settings yet; play, choose Turbo and Sound On, SIGTERM ---
start_game first
xdotool keydown Left
e2e_wait_for 20 marched "$work/first-first.png" "$work/first-later.png"
xdotool keyup Left
open_options || e2e_die "first: Alt+O opens Options"
click_item "$TURBO"
click_item "$SOUND_ON"
click_item "$OK"
# Once OK has closed it, the clicks before it have been handled.
e2e_check "first: OK closes Options" e2e_wait_for 20 options_gone
import -window "$window" "$work/first-chosen.png" 2>/dev/null
e2e_wait_for 20 marched "$work/first-chosen.png" "$work/first-later.png"
end_by TERM first
e2e_check "first: the speed Turbo is stored" stored SPEED 2
e2e_check "first: the sound On is stored" stored SOUND 1
e2e_check "first: the best scores are stored" best_scores_stored

# --- second start: the choices read back; SIGHUP with Options up -------------
# Without the best scores, so that only the second run's save can bring them back.
[ -f "$store" ] && sed -i '/^BST/d' "$store"
start_game second
open_options || e2e_die "second: Alt+O opens Options"
end_by HUP second
e2e_check "second: the speed read back is stored again" stored SPEED 2
e2e_check "second: the sound read back is stored again" stored SOUND 1
e2e_check "second: the best scores are stored again" best_scores_stored
[ -f "$store" ] && echo "the settings file at the end:" && sed 's/^/  /' "$store"

e2e_stop_display
e2e_finish
