#!/usr/bin/env bash
# The Windows program's client area under Wine: the menu bar and the whole
# 480 x 400 playfield, whatever the frame metrics.
# Usage: tests/e2e/wine/window_size.sh [PATH/TO/vorlax.exe]
#   Without a path, vorlax.exe is built in $VORLAX_WIN32_BUILD (build-win32).
#   The reference picture comes from vorlax-sim: $VORLAX_SIM, or the one
#   built in $VORLAX_SIM_BUILD (build-win32-native).
#   VORLAX_E2E_KEEP=1 keeps the work directory (screenshots, logs);
#   VORLAX_E2E_SHOTS=DIR also copies each set-up's picture of the window there.
#   VORLAX_E2E_TIME_LIMIT bounds the whole run in seconds (default 280).
# Three set-ups, each on an X server of its own: bare Xvfb (no window
# manager), Xvfb with openbox, and openbox with large frame metrics whose
# menu font is too wide for one row, so the menu bar wraps onto rows the
# metrics do not foresee. In each, the program must report a client area of
# 480 x 400; the X window it draws in (xwininfo) must end where that client
# area ends, so there is no band beside the playfield and no row of it cut
# off; and the playfield's bottom rows must equal the simulator's first frame
# pixel for pixel. The rows are taken from a capture of the X window itself, so
# a row the window lacks cannot pass for one of the playfield's black rows.
# Prints PASS/FAIL per check and a final "N passed, N failed" line; exits
# non-zero when a check failed or the run could not be set up.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
source "$here/../lib.sh"
e2e_init wine-window-size
e2e_limit_run "${VORLAX_E2E_TIME_LIMIT:-280}"
work=$E2E_WORK
shots=${VORLAX_E2E_SHOTS:-}

source "$here/programs.sh"

# The first frame, as the simulator draws it. New, posted once the window is
# up, gives the Windows program the same bottom rows (score 0, level 1, three
# cannons) and a game that drops no bomb until a direction key comes, so no
# lost cannon changes them meanwhile.
"$sim" --until 0 --screenshot "$work/reference.png" >"$work/sim.log" 2>&1 ||
    e2e_die "vorlax-sim screenshot"

# The bottom rows compared, as WxH+X+Y in the playfield: the last 12 rows
# across the whole width (the spare cannons' bases and the black below them),
# and the spare cannons whole, left of the score line. The score line's text
# is drawn by the system's font on Windows and by the built-in one in the
# simulator, so it is left out.
regions=(480x12+0+388 140x32+0+368)

# The game's window as the probe (from the inside) and xwininfo (the X side)
# see it: the client area at (cx, cy) of cw x ch, the bar's height, the one
# row of bar the metrics foresee; the X window at (xx, xy) of xw x xh.
measured() {
    probe window >"$work/window.txt" && grep -q '^window 20 20 ' "$work/window.txt" || return 1
    read -r _ cx cy cw ch < <(grep '^client ' "$work/window.txt")
    read -r _ _ bar < <(grep '^menubar ' "$work/window.txt")
    read -r _ row < <(grep '^menurow ' "$work/window.txt")
    xid=$(e2e_window '^Vorlax 2\.0$') && [ -n "$xid" ] || return 1
    xwininfo -id "$xid" >"$work/xwininfo.txt" 2>/dev/null || return 1
    xx=$(awk -F: '/Absolute upper-left X/ { print $2 + 0 }' "$work/xwininfo.txt")
    xy=$(awk -F: '/Absolute upper-left Y/ { print $2 + 0 }' "$work/xwininfo.txt")
    xw=$(awk -F: '/^ *Width/ { print $2 + 0 }' "$work/xwininfo.txt")
    xh=$(awk -F: '/^ *Height/ { print $2 + 0 }' "$work/xwininfo.txt")
    [ -n "$cx" ] && [ -n "$xh" ]
}

# The playfield as the X window shows it, cut from a capture of that window
# alone, and the pixels of the compared rows that differ from the simulator's.
d=
bottom_rows_equal() {
    import -window "$xid" "$work/x-window.png" 2>/dev/null || return 1
    convert "$work/x-window.png" -crop "480x400+$((cx - xx))+$((cy - xy))" +repage \
        "$work/playfield.png" 2>/dev/null || return 1
    local region n size
    size=$(identify -format %wx%h "$work/playfield.png" 2>/dev/null)
    [ "$size" = 480x400 ] || { d="the window holds only $size of the playfield:"; return 1; }
    d=0
    for region in "${regions[@]}"; do
        convert "$work/playfield.png" -crop "$region" +repage "$work/rows.png"
        convert "$work/reference.png" -crop "$region" +repage "$work/reference-rows.png"
        n=$(compare -metric AE "$work/rows.png" "$work/reference-rows.png" null: 2>&1 | sed 's/ .*//')
        [ "$n" = 0 ] || { d="$n pixels of $region"; return 1; }
    done
}

game_pid=
running() { [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; }

check_setup() { # label, with window manager (yes|no), registry lines for the metrics...
    local label=$1 wm=$2
    shift 2
    e2e_start_display 1024x768 || e2e_die "start Xvfb ($label)"
    if [ "$wm" = yes ]; then
        e2e_start_wm || e2e_die "start the window manager ($label)"
        [ -n "$E2E_WM_PID" ] || e2e_die "openbox is needed ($label)"
    fi
    if [ $# -gt 0 ]; then reg_import metrics "$@" || e2e_die "set the frame metrics ($label)"; fi

    (cd "$work" && exec wine "$exe" >"$work/game-$label.log" 2>&1) &
    game_pid=$!
    e2e_wait_for 40 measured || e2e_die "the game's window ($label)"
    probe post main 0x111 257 0 >/dev/null
    # The X window follows the Windows one once the window manager has
    # placed it: measured again until the two agree or time is up.
    agree() { measured && [ "$xx" = "$cx" ] && [ $((xy + xh)) = $((cy + 400)) ] && [ "$xw" = 480 ]; }
    e2e_wait_for 20 agree
    echo "$label: client area ${cw} x ${ch} at ($cx, $cy), menu bar $bar (one row: $row);" \
        "X window ${xw} x ${xh} at ($xx, $xy)"
    if [ "$cw $ch" = "480 400" ]; then e2e_pass "$label: the client area is 480 x 400"
    else e2e_fail "$label: the client area is $cw x $ch, expected 480 x 400"; fi
    if agree; then e2e_pass "$label: the X window ends where the playfield does (${xw} x ${xh}, the menu bar above)"
    else e2e_fail "$label: the X window is ${xw} x ${xh} at ($xx, $xy); the playfield is at ($cx, $cy)"; fi
    if e2e_wait_for 20 bottom_rows_equal; then e2e_pass "$label: the playfield's bottom rows equal the simulator's"
    else
        compare "$work/rows.png" "$work/reference-rows.png" "$work/diff-$label.png" 2>/dev/null
        e2e_fail "$label: $d the bottom rows differ from the simulator's"
    fi
    [ -n "$shots" ] && mkdir -p "$shots" && cp "$work/x-window.png" "$shots/window-$label.png"

    probe post main 0x111 258 0 >/dev/null
    e2e_wait_for 20 eval '! running' || kill "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=
    # The next set-up's X server is another: no Wine process may keep this one.
    timeout 20 wineserver -k 2>/dev/null
    e2e_stop_display
}

e2e_start_display 1024x768 || e2e_die "start Xvfb"
e2e_wine_prefix || e2e_die "make the Wine prefix"
timeout 20 wineserver -k 2>/dev/null
e2e_stop_display

check_setup bare no
check_setup openbox yes

# The menu font 40 pixels high (a LOGFONTW: height -40, weight 700, Tahoma)
# makes "Game", "Options" and "Info" wider than 480 pixels together; the
# caption and menu heights and the border grow as well. Metrics in twips.
menu_font=$(python3 -c "
import struct
font = struct.pack('<5l8B', -40, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0)
font += 'Tahoma'.encode('utf-16-le').ljust(64, b'\0')
print(','.join('%02x' % b for b in font))")
check_setup large-metrics yes '[HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics]' \
    '"CaptionHeight"="-600"' '"MenuHeight"="-450"' '"BorderWidth"="-150"' "\"MenuFont\"=hex:$menu_font"
if [ -n "${bar:-}" ] && [ -n "${row:-}" ] && [ "$bar" -gt "$row" ]; then
    e2e_pass "large-metrics: the menu bar wraps ($bar pixels against one row's $row)"
else e2e_fail "large-metrics: the menu bar takes ${bar:-?} pixels, one row ${row:-?}: it did not wrap"; fi

e2e_finish
