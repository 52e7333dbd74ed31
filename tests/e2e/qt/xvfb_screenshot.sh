#!/usr/bin/env bash
# The real window under Xvfb, with a small window manager when there is one
# (real frames): the program starts, its frame goes to (20, 20), its client
# area holds the playfield exactly (doubled on a large screen) and its menu
# bar, the formation marches, and a screenshot shows the playfield's colours.
# Usage: xvfb_screenshot.sh VORLAX_BINARY [OUTPUT_DIR]
set -uo pipefail
program=${1:?usage: xvfb_screenshot.sh VORLAX_BINARY [OUTPUT_DIR]}
out=${2:-$(mktemp -d)}
mkdir -p "$out"
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
e2e_init qt-xvfb
e2e_limit_run 240
work=$E2E_WORK

# geometry WINDOW: its client position and size, and its frame's extents
geometry() {
    local info extents
    info=$(xwininfo -id "$1" 2>/dev/null)
    x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    w=$(awk '/Width:/ { print $2 }' <<<"$info")
    h=$(awk '/Height:/ { print $2 }' <<<"$info")
    # left, right, top, bottom; none without a window manager
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | tr -dc '0-9 ,' | tr ',' ' ')
    read -r left right top bottom _ <<<"$extents 0 0 0 0"
    [ -n "$x" ] && [ -n "$y" ]
}
frame_at_20_20() { geometry "$1" && [ $((x - left)) -eq 20 ] && [ $((y - top)) -eq 20 ]; }
# The window's picture differs from an earlier one.
marched() { # window, earlier picture, scratch file
    import -window "$1" "$3" 2>/dev/null && e2e_differ "$2" "$3"
}

# run SCREEN FACTOR NAME: one start of the program on a screen of that size,
# where the playfield is expected at that factor.
run() {
    local screen=$1 factor=$2 name=$3 game window
    e2e_start_display "$screen" || e2e_die "$name: start Xvfb"
    # The window manager must manage the screen before the window maps, so
    # that it frames the window from the start.
    e2e_start_wm || e2e_die "$name: start the window manager"
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work timeout 120 "$program" >"$work/game.log" 2>&1 &
    game=$!
    window=
    find_window() { window=$(e2e_window '^Vorlax 2\.0$') && [ -n "$window" ]; }
    e2e_wait_for 30 find_window
    e2e_check "$name: the window titled Vorlax 2.0 appears" test -n "$window"
    if [ -n "$window" ]; then
        e2e_wait_for 30 e2e_drawn "$window" "$out/$name-window.png"
        import -window root "$out/$name-screen.png"
        # The window manager places the window first; the program then moves
        # it. Where it is once the formation has marched on is where it stays:
        # a start-up move that came undone shows there.
        e2e_wait_for 20 frame_at_20_20 "$window"
        e2e_wait_for 20 marched "$window" "$out/$name-window.png" "$work/later.png"
        geometry "$window"
        echo "$name: client ${w}x$h at $x,$y, frame $left $right $top $bottom"
        e2e_check "$name: the frame is at (20, 20)" test $((x - left)) -eq 20 -a $((y - top)) -eq 20
        e2e_check "$name: the client is $((480 * factor)) wide" test "$w" -eq $((480 * factor))
        menu=$((h - 400 * factor))
        e2e_check "$name: the client is $((400 * factor)) high and a menu bar ($menu)" \
            test "$menu" -ge 15 -a "$menu" -le 60
        colours=$(e2e_colours "$out/$name-window.png")
        black=$(convert "$out/$name-window.png" -fill white +opaque black -fill black \
            -opaque black -negate -format '%[fx:int(mean*100)]' info:)
        echo "$name: ${colours:-no} colours, ${black:-?}% black"
        e2e_check "$name: the playfield shows several colours" test "${colours:-0}" -ge 4
        e2e_check "$name: the playfield is mostly black" test "${black:-0}" -ge 50
    fi
    e2e_check "$name: the program is still running" kill -0 "$game"
    e2e_check "$name: the program said nothing" test ! -s "$work/game.log"
    [ -s "$work/game.log" ] && sed 's/^/  program: /' "$work/game.log"
    kill "$game" 2>/dev/null
    wait "$game" 2>/dev/null
    e2e_stop_display
}

run 1024x768 1 small
run 1600x1200 2 large
echo "screenshots in $out"
e2e_finish
