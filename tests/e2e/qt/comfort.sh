#!/usr/bin/env bash
# The Linux program's comforts through real keys under Xvfb and openbox: the
# paused and waiting banners over the picture, fullscreen at 1920x1080 (the
# playfield at factor 2, centred on black, blocks of whole pixels, the menu's
# keys leaving no key swallowed), a desktop
# scale of 2 on 2560x1600 with no band around the playfield, and a held key let
# go when the focus moves to another window (the recording, replayed by the
# simulator, shows the cannon standing from the focus loss on).
# Usage: comfort.sh VORLAX_BINARY [OUTPUT_DIR]   (VORLAX_SIM: the simulator,
# by default beside the program)
set -uo pipefail
program=${1:?usage: comfort.sh VORLAX_BINARY [OUTPUT_DIR]}
out=${2:-/tmp/qt-comfort}
sim=${VORLAX_SIM:-$(dirname "$program")/vorlax-sim}
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
e2e_init qt-comfort
e2e_limit_run 300
work=$E2E_WORK

# geometry WINDOW: its client position and size
geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null)
    x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    w=$(awk '/Width:/ { print $2 }' <<<"$info")
    h=$(awk '/Height:/ { print $2 }' <<<"$info")
    [ -n "$w" ] && [ -n "$h" ]
}
# count PICTURE GEOMETRY COLOUR: pixels of exactly that colour in the area
count() {
    # marked in a colour no picture here holds, then white on black
    convert "$1" -crop "$2" +repage -alpha off -fill '#010203' -opaque "$3" \
        -fill black +opaque '#010203' -fill white -opaque '#010203' \
        -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
# not_black PICTURE GEOMETRY: pixels in the area that are not black
not_black() {
    local area
    area=$(convert "$1" -crop "$2" +repage -format '%[fx:w*h]' info: 2>/dev/null)
    echo $((area - $(count "$1" "$2" black)))
}

window=
find_window() { window=$(e2e_window '^Vorlax 2\.0$') && [ -n "$window" ]; }
focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
# start NAME [VAR=VALUE...]: the program with its own settings, recording
start() {
    local name=$1
    shift
    mkdir -p "$work/$name/Brenmoor"
    [ -n "${settings:-}" ] && printf '[General]\n%s\n' "$settings" >"$work/$name/Brenmoor/VRX.conf"
    env "$@" XDG_CONFIG_HOME="$work/$name" XDG_RUNTIME_DIR="$work" timeout 120 "$program" \
        --record "$work/$name.rec" >"$work/$name.log" 2>&1 &
    game=$!
    window=
    e2e_wait_for 30 find_window && e2e_wait_for 30 e2e_drawn "$window" "$work/first.png"
}
stop() {
    kill "$game" 2>/dev/null
    wait "$game" 2>/dev/null
    e2e_stop_display
}
# The banner's white text in the middle of the client area (PICTURE, factor 1).
banner_shown() { # window, picture
    import -window "$1" "$2" 2>/dev/null && [ "$(count "$2" 300x40+90+204 white)" -gt 100 ]
}

# --- banners: P pauses, New waits for a direction key ---------------------------------
e2e_start_display 1024x768 || e2e_die "banners: start Xvfb"
e2e_start_wm || e2e_die "banners: start the window manager"
settings=
start banners || e2e_die "banners: the window shows"
focus "$window"
geometry "$window"
echo "banners: client ${w}x$h"
e2e_check "banners: the client is the playfield's width" test "$w" -eq 480
e2e_check "banners: nothing white below the playfield" \
    test "$(count "$work/first.png" 480x4+0+$((h - 4)) white)" -eq 0
xdotool key p
e2e_check "banners: P shows the paused banner" e2e_wait_for 20 banner_shown "$window" "$out/paused.png"
xdotool key alt+g
sleep 0.5 # the drop-down opens
xdotool key n
waiting_banner() { banner_shown "$window" "$out/waiting.png" && e2e_differ "$out/paused.png" "$out/waiting.png"; }
e2e_check "banners: New shows the waiting banner" e2e_wait_for 20 waiting_banner
stop

# --- fullscreen at 1920x1080: factor 2, centred on black -------------------------------
e2e_start_display 1920x1080 || e2e_die "fullscreen: start Xvfb"
e2e_start_wm || e2e_die "fullscreen: start the window manager"
start fullscreen || e2e_die "fullscreen: the window shows"
focus "$window"
# The window manager has placed and framed it once two looks agree.
placed=
settled() { geometry "$window" && [ "${w}x$h+$x+$y" = "$placed" ] || { placed="${w}x$h+$x+$y"; false; }; }
e2e_wait_for 20 settled
windowed="${w}x$h+$x+$y"
echo "fullscreen: before, a client of $windowed"
xdotool key F11
whole_screen() { geometry "$window" && [ "$w" -eq 1920 ] && [ "$h" -eq 1080 ]; }
e2e_check "fullscreen: F11 fills the screen" e2e_wait_for 20 whole_screen
drawn_full() { import -window root "$out/fullscreen.png" && [ "$(not_black "$out/fullscreen.png" 960x800+480+140)" -gt 1000 ]; }
e2e_wait_for 20 drawn_full
e2e_check "fullscreen: black left of the playfield" test "$(not_black "$out/fullscreen.png" 480x1080+0+0)" -eq 0
e2e_check "fullscreen: black right of it" test "$(not_black "$out/fullscreen.png" 480x1080+1440+0)" -eq 0
e2e_check "fullscreen: black above it" test "$(not_black "$out/fullscreen.png" 960x140+480+0)" -eq 0
e2e_check "fullscreen: black below it" test "$(not_black "$out/fullscreen.png" 960x140+480+940)" -eq 0
# The fleet's part, above the banner (whose type is drawn at the screen's own
# resolution).
convert "$out/fullscreen.png" -crop 960x300+480+140 +repage "$work/field.png"
convert "$work/field.png" -sample 50% -sample 200% "$work/blocks.png"
blocks_whole() { ! e2e_differ "$work/field.png" "$work/blocks.png"; }
e2e_check "fullscreen: every game pixel a 2x2 block" blocks_whole
# The menu's keys leave no key swallowed: Escape closes a drop-down and gives
# the keyboard back, the bar going too, so Alt and a letter open another
# drop-down and, that one closed, the next Escape leaves fullscreen. A
# drop-down is seen by its box over the black above the playfield: Game's
# under the bar's left end, Info's further right.
menu_shown() { # name, area its drop-down covers
    import -window root "$out/fullscreen-$1.png" && [ "$(not_black "$out/fullscreen-$1.png" "$2")" -gt 1000 ]
}
menus_gone() { import -window root "$work/menus-gone.png" && [ "$(not_black "$work/menus-gone.png" 1920x140+0+0)" -eq 0 ]; }
xdotool key F10
e2e_check "fullscreen: F10 opens Game" e2e_wait_for 20 menu_shown game 90x36+10+24
xdotool key Escape
e2e_check "fullscreen: Escape closes it, and the bar" e2e_wait_for 20 menus_gone
xdotool key alt+i
e2e_check "fullscreen: then Alt+I opens Info" e2e_wait_for 20 menu_shown info 90x36+140+24
xdotool key Escape
e2e_check "fullscreen: Escape closes Info, and the bar" e2e_wait_for 20 menus_gone
xdotool key Escape
back_in_window() { geometry "$window" && [ "${w}x$h+$x+$y" = "$windowed" ]; }
e2e_check "fullscreen: Escape leaves it, the window at its size" e2e_wait_for 20 back_in_window
echo "fullscreen: back to a client of ${w}x$h+$x+$y"
stop

# --- a desktop scale of 2 on 2560x1600: whole physical factor, no band -----------------
e2e_start_display 2560x1600 || e2e_die "scale 2: start Xvfb"
e2e_start_wm || e2e_die "scale 2: start the window manager"
start scaled QT_SCALE_FACTOR=2 || e2e_die "scale 2: the window shows"
wide() { geometry "$window" && [ "$w" -eq 1440 ]; }
e2e_check "scale 2: the playfield at factor 3 fills the width" e2e_wait_for 20 wide
echo "scale 2: client ${w}x$h (physical)"
e2e_wait_for 20 e2e_drawn "$window" "$out/scale2.png"
e2e_check "scale 2: nothing white below the playfield" \
    test "$(count "$out/scale2.png" 1440x12+0+$((h - 12)) white)" -eq 0
e2e_check "scale 2: the bottom rows are the playfield's" \
    test "$(not_black "$out/scale2.png" 1440x12+0+$((h - 12)))" -eq 0
stop

# --- a held key let go when another window takes the keyboard --------------------------
e2e_start_display 1024x768 || e2e_die "focus: start Xvfb"
e2e_start_wm || e2e_die "focus: start the window manager"
settings='PauseOnFocusLoss=0'
start focus || e2e_die "focus: the window shows"
focus "$window"
xdotool keydown Right
sleep 0.5 # held, as a player holds it
xmessage -geometry +600+500 "elsewhere" &
other=
find_other() { other=$(e2e_window '^xmessage$') && [ -n "$other" ]; }
e2e_wait_for 20 find_other
focus "$other"
xdotool keyup Right
import -window "$window" "$out/focus-lost.png"
e2e_wait_for 20 e2e_drawn "$window" "$work/later.png"
sleep 1 # the game plays on without the key
focus "$window"
xdotool key alt+F4
e2e_wait_for 20 bash -c "! kill -0 $game 2>/dev/null"
kill "$other" 2>/dev/null
wait "$other" 2>/dev/null
stop
"$sim" --replay "$work/focus.rec" --trace "$work/focus.trace" >"$work/replay.log" 2>&1
replayed=$?
e2e_check "focus: the recording replays verified" test $replayed -eq 0
# The work folder goes with the run: what the replay said, and the file's
# inputs, stay in the log.
if [ $replayed -ne 0 ]; then
    sed 's/^/  replay: /' "$work/replay.log"
    grep -v '^[0-9]* [0-9a-f]\{16\}' "$work/focus.rec" | sed 's/^/  recording: /' || true
fi
python3 - "$work/focus.trace" >"$work/focus.txt" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
lost = next((i for i, l in enumerate(lines) if l.get("event", "").startswith("focus-out")), None)
if lost is None:
    print("no focus-out"); sys.exit(1)
before = {l["cannonX"] for l in lines[:lost] if "tick" in l}
after = [l["cannonX"] for l in lines[lost + 1:] if "tick" in l and l["playState"] == 1]
print("cannon before the loss: %d places; after it, %d ticks at %s" % (len(before), len(after), sorted(set(after))))
sys.exit(0 if len(before) > 1 and len(after) > 50 and len(set(after)) == 1 else 1)
PY
e2e_check "focus: the cannon stands from the focus loss on" test $? -eq 0
sed 's/^/  /' "$work/focus.txt"
grep -n 'keydown 39\|keyup 39\|focus-out' "$work/focus.rec" | head -5 | sed 's/^/  recorded: /'

echo "screenshots in $out"
e2e_finish
