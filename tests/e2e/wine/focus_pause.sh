#!/usr/bin/env bash
# Focus and pause of the Windows program under Wine, with a window manager.
# Usage: tests/e2e/wine/focus_pause.sh [PATH/TO/vorlax.exe]
#   Without a path, vorlax.exe is built in $VORLAX_WIN32_BUILD (build-win32).
#   VORLAX_E2E_KEEP=1 keeps the work directory (screenshots, logs);
#   VORLAX_E2E_SHOTS=DIR also copies the screenshots worth a look there.
#   VORLAX_E2E_TIME_LIMIT bounds the whole run in seconds (default 300).
# Two runs. The first stores PauseOnFocusLoss "0": the right arrow is held
# with real keys, the keyboard goes to another window and the key is let go
# there; the cannon must stop where it was, far from the playfield's edge.
# Then P pauses (a banner over a picture that stands still) and P resumes.
# The second keeps the default: the other window taking the keyboard,
# minimising, the menu and the game's own dialog each pause the game.
# Prints PASS/FAIL per check and a final "N passed, N failed" line; exits
# non-zero when a check failed or the run could not be set up.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
source "$here/../lib.sh"
e2e_init wine-focus
e2e_limit_run "${VORLAX_E2E_TIME_LIMIT:-300}"
work=$E2E_WORK
shots=${VORLAX_E2E_SHOTS:-}

needs_sim=no
source "$here/programs.sh"

e2e_start_display 1024x768 || e2e_die "start Xvfb"
e2e_start_wm || e2e_die "start the window manager"
[ -n "$E2E_WM_PID" ] || e2e_die "openbox is needed to move the keyboard between windows"
e2e_wine_prefix || e2e_die "make the Wine prefix"

keep_shot() { [ -n "$shots" ] && mkdir -p "$shots" && cp "$1" "$shots/$2"; }

# --- another program's window, to take the keyboard ------------------------------------
xmessage -geometry +620+420 -title other-window "another program" >/dev/null 2>&1 &
other=
find_other() { other=$(e2e_window '^other-window$') && [ -n "$other" ]; }
e2e_wait_for 30 find_other || e2e_die "the other window"

active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
activate() { # X window
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
    active_is "$1"
}

# --- the game ------------------------------------------------------------------------------------
game_pid=
xid=
running() { [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; }
window_ready() { probe window >"$work/window.txt" && grep -q '^client ' "$work/window.txt"; }
find_xid() { xid=$(e2e_window '^Vorlax 2\.0$') && [ -n "$xid" ]; }
start_game() { # log name
    (cd "$work" && exec wine "$exe" >"$work/$1.log" 2>&1) &
    game_pid=$!
    e2e_wait_for 40 window_ready || e2e_die "the game's window ($1)"
    e2e_wait_for 20 find_xid || e2e_die "the game's X window ($1)"
    read -r _ cx cy _ _ < <(grep '^client ' "$work/window.txt")
}
stop_game() {
    probe post main 0x111 258 0 >/dev/null
    e2e_wait_for 20 eval '! running' || kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=
    timeout 20 wineserver -w 2>/dev/null
}
focus_game() { e2e_wait_for 10 activate "$xid"; }

client_shot() { # output
    import -window root "$work/root.png" 2>/dev/null &&
        convert "$work/root.png" -crop "480x400+$cx+$cy" +repage "$1"
}
# The left edge of the cannon's base, as tests/e2e/wine/run.sh finds it.
cannon_left() { # client shot
    local box
    box=$(convert "$1" -crop 480x20+0+332 +repage -fill white +opaque black \
        -morphology Erode Rectangle:7x1 -format '%@' info: 2>/dev/null)
    case $box in *x0+*|0x*|'') return 1 ;; esac
    echo "$box" | sed 's/.*+\([0-9]*\)+[0-9]*$/\1/'
}
cannon_now() { client_shot "$work/cannon.png" && cannon_left "$work/cannon.png"; }
# The banner's box is filled with a colour none of the game's pictures has:
# its width (0: no banner) tells the paused banner from the waiting one.
banner_width() { # client shot
    convert "$1" -fill white +opaque '#141C50' -fill black -opaque '#141C50' -negate \
        -format '%@' info: 2>/dev/null | sed -n 's/^\([0-9]*\)x[0-9]*+.*/\1/p'
}
banner_now() { client_shot "$work/banner.png" && banner_width "$work/banner.png"; }
# Taken away, the banner leaves no pixel of its fill or of its frame.
banner_pixels() { # client shot
    convert "$1" -fill black +opaque '#141C50' -fill white -opaque '#141C50' "$work/fill.png" &&
        convert "$1" -fill black +opaque '#F0C83C' -fill white -opaque '#F0C83C' "$work/frame.png" &&
        convert "$work/fill.png" "$work/frame.png" -compose lighten -composite \
            -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
no_banner() { client_shot "$work/banner.png" && [ "$(banner_pixels "$work/banner.png")" = 0 ]; }
paused_banner() { [ "$(banner_now)" = "$paused_width" ]; }
# The picture changes: the game runs.
moves() { client_shot "$work/m1.png" && sleep 0.3 && client_shot "$work/m2.png" && e2e_differ "$work/m1.png" "$work/m2.png"; }
new_game() { probe post main 0x111 257 0 >/dev/null; }

# --- first run: focus loss only lets the keys go --------------------------------------------
reg_import settings "[HKEY_CURRENT_USER\\$key]" '"PauseOnFocusLoss"="0"' ||
    e2e_die "seed the registry"
start_game keys
focus_game || e2e_die "the game takes the keyboard"

# Play waits for a direction key after New, with the waiting banner up.
new_game
waiting_width=
waiting() { waiting_width=$(banner_now) && [ "${waiting_width:-0}" -gt 0 ]; }
e2e_check "after New a banner asks for a direction key" e2e_wait_for 20 waiting
client_shot "$work/waiting.png" && keep_shot "$work/waiting.png" waiting-banner.png

# Held with real keys until the cannon has moved; then the other window
# takes the keyboard and the key is let go there. A bomb may take the
# cannon meanwhile: a new game, and another try.
moved_from() { local x; x=$(cannon_now) && [ "$x" -gt "$(($1 + 3))" ]; }
still_at=
stands_still() {
    local a b
    a=$(cannon_now) && sleep 0.5 && b=$(cannon_now) && [ "$a" = "$b" ] && still_at=$b
}
switched_at= stopped=
for attempt in 1 2 3; do
    focus_game
    start=$(cannon_now) || { new_game; sleep 1; continue; }
    xdotool keydown Right
    if e2e_wait_for 10 moved_from "$start"; then
        e2e_wait_for 10 activate "$other"
        xdotool keyup Right
        switched_at=$(cannon_now)
        if [ -n "$switched_at" ] && e2e_wait_for 10 stands_still && [ "${still_at:-0}" -gt 0 ]; then
            stopped=yes
            break
        fi
    else
        xdotool keyup Right
    fi
    new_game
    sleep 1
done
echo "cannon: from $start, ${switched_at:-?} as the keyboard left, stood still at ${still_at:-?}"
# Held on, the cannon would run on to the right edge, some 300 pixels on.
if [ -n "$stopped" ] && [ $((still_at - switched_at)) -le 30 ]; then
    e2e_pass "the held key is let go when the keyboard leaves: the cannon stops ($switched_at -> $still_at)"
else e2e_fail "the cannon did not stop when the keyboard left (${switched_at:-?} -> ${still_at:-?})"; fi
e2e_check "the game is not paused by the focus loss (PauseOnFocusLoss 0)" e2e_wait_for 10 moves

# --- P pauses, P resumes ----------------------------------------------------------------------
focus_game
paused_width=
paused() { paused_width=$(banner_now) && [ "${paused_width:-0}" -gt 0 ] && [ "$paused_width" != "$waiting_width" ]; }
e2e_wait_for 15 moves || e2e_fail "the game runs before P"
xdotool key p
if e2e_wait_for 10 paused; then
    e2e_pass "P shows the paused banner ($paused_width pixels wide, the waiting one $waiting_width)"
    client_shot "$work/paused-1.png"
    sleep 1
    client_shot "$work/paused-2.png"
    e2e_check "paused, the picture stands still over a second" eval '! e2e_differ "$work/paused-1.png" "$work/paused-2.png"'
    keep_shot "$work/paused-2.png" paused-banner.png
    xdotool key p
    e2e_check "P again takes the banner away, leaving no trace of it" e2e_wait_for 10 no_banner
    e2e_check "P again resumes the game" e2e_wait_for 10 moves
    client_shot "$work/resumed.png" && keep_shot "$work/resumed.png" resumed.png
else
    e2e_fail "no paused banner after P (banner width '$(banner_now)')"
fi
e2e_check "the program runs on" running
stop_game

# --- second run: every loss of the keyboard pauses ------------------------------------------
reg_import settings2 "[HKEY_CURRENT_USER\\$key]" '"PauseOnFocusLoss"=-' || e2e_die "reset the setting"
start_game pauses
# Paused or not whatever the state of play: waiting, running or over.
not_paused() { local w; w=$(banner_now) && [ "$w" != "$paused_width" ]; }
resume() {
    focus_game
    xdotool key p
    e2e_wait_for 10 not_paused || e2e_fail "P does not resume the game"
}
pauses_on() { # label, command that takes the keyboard away, [command that gives it back]
    local label=$1
    focus_game && e2e_wait_for 10 not_paused || { e2e_fail "$label: the game did not start unpaused"; return; }
    "$2"
    [ -n "${3:-}" ] && "$3"
    if e2e_wait_for 15 paused_banner; then e2e_pass "$label pauses the game"
    else e2e_fail "$label: no paused banner (banner width '$(banner_now)')"; fi
}
to_other() { e2e_wait_for 10 activate "$other"; }
iconic() { xprop -id "$xid" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
shown() { xprop -id "$xid" WM_STATE 2>/dev/null | grep -q 'window state: Normal'; }
minimise() { xdotool windowminimize --sync "$xid" >/dev/null 2>&1; e2e_wait_for 20 iconic; }
restore() {
    xdotool windowmap --sync "$xid" >/dev/null 2>&1
    e2e_wait_for 20 shown
    focus_game
}
open_menu() { xdotool key alt+g; }
dialog_shown() { probe dialog "$1" >"$work/dialog.txt"; }
dialog_gone() { ! probe dialog "$1" >/dev/null; }
# Posted as another program may: no menu opens on the way.
open_about() { probe post main 0x111 261 0 >/dev/null && e2e_wait_for 30 dialog_shown "About Vorlax"; }
# Closed first: the dialog may cover the banner.
close_about() {
    local x y
    read -r x y < <(awk '$1 == "control" && $2 == 301 { print $3, $4 }' "$work/dialog.txt")
    [ -n "$x" ] && xdotool mousemove --sync "$x" "$y" click 1
    e2e_wait_for 30 dialog_gone "About Vorlax"
}

pauses_on "another window taking the keyboard" to_other
resume
pauses_on "minimising" minimise restore
resume
pauses_on "opening the menu" open_menu
client_shot "$work/menu.png" && keep_shot "$work/menu.png" paused-by-menu.png
xdotool key Escape Escape
resume
pauses_on "the About dialog" open_about close_about
resume
e2e_check "the program runs on" running
stop_game

e2e_stop_display
e2e_finish
