#!/bin/sh
# The real window under Xvfb, with a small window manager when there is one
# (real frames): the program starts, its frame goes to (20, 20) with the outer
# size 500 x 440 (the playfield part doubled on a large screen), the
# formation marches, and a screenshot shows the playfield's colours.
# Usage: xvfb_screenshot.sh VORLAX_BINARY [OUTPUT_DIR]
set -u
program=${1:?usage: xvfb_screenshot.sh VORLAX_BINARY [OUTPUT_DIR]}
out=${2:-$(mktemp -d)}
mkdir -p "$out"
work=$(mktemp -d)
passed=0
failed=0
check() { # label, command...
    label=$1
    shift
    if "$@"; then passed=$((passed + 1)); echo "ok   $label"; else failed=$((failed + 1)); echo "FAIL $label"; fi
}
stop_all() {
    [ -n "${game:-}" ] && kill "$game" 2>/dev/null
    [ -n "${manager:-}" ] && kill "$manager" 2>/dev/null
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null
    game="" manager="" server=""
}
trap 'stop_all; rm -rf "$work"' EXIT INT TERM

# geometry WINDOW: its client position and size, and its frame's extents
geometry() {
    x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { print $4 }')
    y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ { print $4 }')
    w=$(xwininfo -id "$1" | awk '/Width:/ { print $2 }')
    h=$(xwininfo -id "$1" | awk '/Height:/ { print $2 }')
    # left, right, top, bottom; none without a window manager
    set -- $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | tr -dc '0-9 ,' | tr ',' ' ') 0 0 0 0
    left=$1 right=$2 top=$3 bottom=$4
}

# run SCREEN FACTOR NAME: one start of the program on a screen of that size,
# where the playfield is expected at that factor.
run() {
    screen=$1 factor=$2 name=$3
    # a display number nobody else uses now
    number=$((90 + $$ % 100))
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
    display=:$number
    Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    server=$!
    export DISPLAY=$display
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    if command -v openbox >/dev/null; then
        openbox >"$work/wm.log" 2>&1 &
        manager=$!
        # until it manages the screen, so that it frames the window from the start
        for _ in $(seq 50); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
    fi
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work timeout 120 "$program" >"$work/game.log" 2>&1 &
    game=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --name '^Vorlax 2\.0$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    check "$name: the window titled Vorlax 2.0 appears" test -n "$window"
    sleep 2
    import -window root "$out/$name-screen.png"
    if [ -n "$window" ]; then
        import -window "$window" "$out/$name-window.png"
        # The window manager may still be placing it: give it a moment to settle.
        for _ in $(seq 30); do
            geometry "$window"
            [ $((x - left)) -eq 20 ] && [ $((y - top)) -eq 20 ] && break
            sleep 0.1
        done
        echo "$name: client ${w}x$h at $x,$y, frame $left $right $top $bottom"
        check "$name: the frame is at (20, 20)" test $((x - left)) -eq 20 -a $((y - top)) -eq 20
        want=$((left + right + factor * (500 - left - right)))
        check "$name: the outer width is $want" test $((w + left + right)) -eq "$want"
        if [ "$factor" -eq 1 ]; then
            check "$name: the outer height is 440" test $((h + top + bottom)) -eq 440
        fi
        colours=$(convert "$out/$name-window.png" -format %k info:)
        black=$(convert "$out/$name-window.png" -fill white +opaque black -fill black \
            -opaque black -negate -format '%[fx:int(mean*100)]' info:)
        echo "$name: $colours colours, $black% black"
        check "$name: the playfield shows several colours" test "$colours" -ge 4
        check "$name: the playfield is mostly black" test "$black" -ge 50
    fi
    check "$name: the program is still running" kill -0 "$game"
    check "$name: the program said nothing" test ! -s "$work/game.log"
    [ -s "$work/game.log" ] && sed 's/^/  program: /' "$work/game.log"
    stop_all
    sleep 0.3
}

run 1024x768 1 small
run 1600x1200 2 large
echo "screenshots in $out"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
