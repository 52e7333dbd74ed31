#!/usr/bin/env bash
# End-to-end test of the Windows program under Wine, in a private X server.
# Usage: tests/e2e/wine/run.sh [PATH/TO/vorlax.exe]
#   Without a path, vorlax.exe is built in $VORLAX_WIN32_BUILD (build-win32).
#   The reference picture comes from vorlax-sim: $VORLAX_SIM, or the one
#   built in $VORLAX_SIM_BUILD (build-win32-native).
#   VORLAX_E2E_KEEP=1 keeps the work directory (screenshots, logs).
#   VORLAX_E2E_TIME_LIMIT bounds the whole run in seconds (default 280).
# Two runs of the program: a short one whose version query answers Windows 98
# (tones, the end of the session, killed as the system kills), then the
# main one, which starts from what the first stored (window, keys, messages
# posted by another program, dialogs, Quit and what it stores).
# Prints PASS/FAIL per check and a final "N passed, N failed" line; exits
# non-zero when a check failed or the run could not be set up.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
source "$here/../lib.sh"
e2e_init wine-e2e
# The whole run is bounded: every wait below has its own limit as well.
e2e_limit_run "${VORLAX_E2E_TIME_LIMIT:-280}"
work=$E2E_WORK

# --- the programs -------------------------------------------------------------
source "$here/programs.sh"

# The exe imports functions that exist from Windows Vista (6.0) on
# (GetTickCount64): its header must say so. Its subsystem stays 4.0, the
# frame the game's window was made for.
pe_field() { i686-w64-mingw32-objdump -p "$exe" | awk -v f="$1" '$1 == f { print $2; exit }'; }
pe="$(pe_field MajorOSystemVersion).$(pe_field MinorOSystemVersion) $(pe_field MajorSubsystemVersion).$(pe_field MinorSubsystemVersion)"
if [ "$pe" = "6.0 4.0" ]; then e2e_pass "the PE header asks for Windows 6.0, subsystem 4.0"
else e2e_fail "the PE header asks for system and subsystem '$pe', expected '6.0 4.0'"; fi

# --- X server, window manager, Wine prefix -----------------------------------------
e2e_start_display 1024x768 || e2e_die "start Xvfb"
e2e_start_wm || e2e_die "start the window manager"
e2e_wine_prefix || e2e_die "make the Wine prefix"

# --- --version: on standard output and in a box, as --help, then exit 0 -------------
version=$(sed -n 's/^project(vorlax VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
(cd "$work" && exec wine "$exe" --version >"$work/version.txt" 2>"$work/version.log") &
version_pid=$!
version_box() { probe dialog Information >"$work/version-box.txt"; }
if e2e_wait_for 30 version_box && grep -q " vorlax $version\$" "$work/version-box.txt"; then
    e2e_pass "--version shows \"vorlax $version\" in a box"
else e2e_fail "--version shows no box with \"vorlax $version\": $(tr '\n' ' ' <"$work/version-box.txt")"; fi
probe post Information 0x111 1 0 >/dev/null || kill "$version_pid" 2>/dev/null
wait "$version_pid"
version_code=$?
if [ "$version_code" = 0 ] && [ "$(tr -d '\r' <"$work/version.txt")" = "vorlax $version" ]; then
    e2e_pass "--version prints \"vorlax $version\" and ends with 0"
else e2e_fail "--version printed '$(tr -d '\r' <"$work/version.txt")', exit status $version_code"; fi

# The program's stored values as the main run seeds them: scores not in the
# program's own format, so that a rewrite shows.
seeded_scores=('"BSTSCR0"="1500"' '"BSTLVL0"="3"' '"BSTSCR1"="    300"' '"BSTLVL1"="1"'
    '"BSTSCR2"=-' '"BSTLVL2"=-')
window_ready() { probe window >"$work/window.txt" && grep -q '^window 20 20 ' "$work/window.txt"; }
running() { [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; }
game_pid=

# Reads the stored values back as the program left them: each entry is
# NAME:TEXT:BYTES, the bytes with the NUL, read through the registry
# interface.
check_stored() { # label, entry...
    local label=$1 expected name rest text bytes line n
    shift
    wine reg query "HKCU\\$key" 2>/dev/null | tr -d '\r' >"$work/query.txt"
    for expected in "$@"; do
        name=${expected%%:*} rest=${expected#*:}
        text=${rest%:*} bytes=${rest##*:}
        line=$(grep -E "^ +$name +REG_SZ" "$work/query.txt")
        if [ "$(echo "$line" | sed -E "s/^ +$name +REG_SZ {4}//")" != "$text" ]; then
            e2e_fail "$label: $name: $(grep -E "^ +$name " "$work/query.txt" || echo missing), expected \"$text\""
            continue
        fi
        n=$(probe value "$key" "$name" | sed -n 's/.* bytes \([0-9]*\) .*/\1/p')
        if [ "$n" = "$bytes" ]; then e2e_pass "$label: $name holds \"$text\" in $bytes bytes"
        else e2e_fail "$label: $name holds \"$text\" in ${n:-?} bytes, expected $bytes"; fi
    done
}

# --- the session run: a version query that answers Windows 98 --------------------
# Wine's compatibility setting makes the program's version query claim
# Windows 98, as a user's compatibility mode would. The program must still
# see NT and play its tones through the beep service: a port instruction
# there faults. Wine's relay trace shows each call of the beep service, its
# exception trace every privileged instruction. A crash writes its report to
# the log instead of waiting in a dialog.
reg_import session \
    '[HKEY_CURRENT_USER\Software\Wine\AppDefaults\vorlax.exe]' '"Version"="win98"' "" \
    '[HKEY_CURRENT_USER\Software\Wine\Debug]' '"RelayInclude"="KERNEL32.Beep;KERNELBASE.Beep"' "" \
    '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' '"ShowCrashDialog"=dword:00000000' "" \
    "[HKEY_CURRENT_USER\\$key]" '"SPEED"="1"' '"SOUND"="1"' "${seeded_scores[@]}" ||
    e2e_die "seed the registry"

(cd "$work" && WINEDEBUG=+seh,+relay exec wine "$exe" >"$work/session.log" 2>&1) &
game_pid=$!
e2e_wait_for 40 window_ready || e2e_die "the window of the session run"

beeps() { grep -c 'Call KERNEL[A-Z0-9]*\.Beep(' "$work/session.log"; }
faulted() { grep -qiE 'c0000096|PRIV_INSTRUCTION|privileged' "$work/session.log"; }
tones_or_fault() { [ "$(beeps)" -ge 5 ] || faulted || ! running; }
# Play starts with a direction key: another program's here, so no focus is
# needed. It is let go once the tones are heard.
probe post main 0x100 0x25 0 >/dev/null
e2e_wait_for 30 tones_or_fault
probe post main 0x101 0x25 0 >/dev/null
e2e_check "the tones go to the beep service ($(beeps) calls)" [ "$(beeps)" -ge 5 ]
if faulted; then e2e_fail "a privileged instruction ran: $(grep -m1 -iE 'c0000096|PRIV_INSTRUCTION|privileged' "$work/session.log")"
else e2e_pass "no privileged instruction ran"; fi
e2e_check "the program runs on after its tones" running
# A new game waits for a direction key and drops no bomb meanwhile. Where no
# key comes for a while, one is started, so that no game over on a slow
# machine puts its score among the best ones.
new_waiting_game() { probe post main 0x111 257 0 >/dev/null; }
new_waiting_game

# The system asks whether the session may end, then calls it off: nothing
# is stored, the game goes on.
probe session cancel >"$work/session.txt"
e2e_check "the game lets the session end" grep -q '^query answered 1$' "$work/session.txt"
if running && grep -q '^end FALSE answered$' "$work/session.txt" && ! probe value "$key" BSTSCR2 >/dev/null; then
    e2e_pass "a called-off end stores nothing and the game goes on"
else e2e_fail "after a called-off end: $(tr '\n' ' ' <"$work/session.txt")"; fi

# Mid-game, Options up with Slow clicked but not confirmed: the session
# ends and the system ends the process once told so. What Options shows and
# the best scores must be stored by then.
dialog_shown() { probe dialog "$1" >"$work/dialog.txt"; }
click() { # control id of the dialog last probed
    local x y
    read -r x y < <(awk -v id="$1" '$1 == "control" && $2 == id { print $3, $4 }' "$work/dialog.txt")
    [ -n "$x" ] && xdotool mousemove --sync "$x" "$y" click 1
}
check_of() { awk -v id="$1" '$1 == "control" && $2 == id { print $5 }' "$work/dialog.txt"; }
checks() { echo "$(check_of 106)$(check_of 107)$(check_of 108) $(check_of 275)$(check_of 276)"; }
checks_are() { dialog_shown Options && [ "$(checks)" = "$1" ]; }
# Clicked again from where the dialog is now, should the window manager
# still have been placing it: a radio button stays checked.
clicked() { checks_are "$2" || { click "$1"; checks_are "$2"; }; }
probe post main 0x111 259 0 >/dev/null
if e2e_wait_for 30 dialog_shown Options; then
    e2e_wait_for 10 clicked 106 "100 01" || e2e_fail "Slow clicked, the checks are '$(checks)'"
else
    e2e_fail "Options did not open in the session run"
fi
probe session end >"$work/session.txt"
if grep -q '^end TRUE answered$' "$work/session.txt" && e2e_wait_for 20 eval '! running'; then
    e2e_pass "the session ends and its process with it"
else e2e_fail "the end of the session: $(tr '\n' ' ' <"$work/session.txt")"; fi
game_pid=
check_stored "stored at the session's end" "SPEED:0:2" "SOUND:1:2" "BSTSCR0:   1500:8" \
    "BSTLVL0:      3:8" "BSTSCR2:      0:8"

# The main run's version query answers as Wine does, and its scores start
# in the seeds' format again; the choices stay as the session's end stored
# them, for the main run to read at its start. Here the menus and dialogs
# leave the game running: the pause on a loss of the keyboard has its own
# test (focus_pause.sh).
reg_import main '[-HKEY_CURRENT_USER\Software\Wine\AppDefaults\vorlax.exe]' "" \
    "[HKEY_CURRENT_USER\\$key]" "${seeded_scores[@]}" '"PauseOnFocusLoss"="0"' ||
    e2e_die "seed the registry for the main run"

# --- the reference picture -----------------------------------------------------------
printf '0 menu 257\n' >"$work/new.script"
"$sim" --script "$work/new.script" --until 200 --screenshot "$work/reference.png" >"$work/sim.log" 2>&1 ||
    e2e_die "vorlax-sim screenshot"

# --- start ---------------------------------------------------------------------------
(cd "$work" && exec wine "$exe" >"$work/game.log" 2>&1) &
game_pid=$!

if e2e_wait_for 40 window_ready; then
    e2e_pass "window of class C00264 titled \"Vorlax 2.0\" exists"
else
    cat "$work/window.txt" 2>/dev/null
    e2e_die "window of class C00264 titled \"Vorlax 2.0\""
fi
read -r _ wx wy ww wh < <(grep '^window ' "$work/window.txt")
read -r _ cx cy cw ch < <(grep '^client ' "$work/window.txt")
# The outer size follows from the client area on Wine's frame metrics
# (tests/e2e/wine/window_size.sh tries others).
if [ "$wx $wy $cw $ch" = "20 20 480 400" ]; then e2e_pass "at (20, 20), a client area of 480 x 400 ($ww x $wh outside)"
else e2e_fail "outer rectangle at ($wx, $wy), client area $cw x $ch"; fi
if grep -Eq '^menubar yes (1[5-9]|2[0-9])$' "$work/window.txt"; then e2e_pass "menu bar shown"
else e2e_fail "menu bar: $(grep menubar "$work/window.txt")"; fi
xid=$(xdotool search --name '^Vorlax 2\.0$' 2>/dev/null | head -1)
if [ -n "$xid" ] && xprop -id "$xid" WM_NAME | grep -q '"Vorlax 2.0"'; then e2e_pass "X window named \"Vorlax 2.0\""
else e2e_fail "no X window named \"Vorlax 2.0\""; fi

focus() {
    [ -n "$xid" ] || return 1
    [ -n "$E2E_WM_PID" ] && xdotool windowactivate --sync "$xid" >/dev/null 2>&1
    xdotool windowfocus --sync "$xid" >/dev/null 2>&1
    sleep 0.2
}
# The client area as the user sees it, 480 x 400 from its top-left corner.
client_shot() { # output
    import -window root "$work/root.png" && convert "$work/root.png" -crop "480x400+$cx+$cy" +repage "$1"
}
# The left edge of the cannon's base in a client shot, or nothing: the
# cannon's rows with everything narrower than 7 pixels (shots, bombs) eroded.
cannon_left() { # client shot
    local box
    box=$(convert "$1" -crop 480x20+0+332 +repage -fill white +opaque black \
        -morphology Erode Rectangle:7x1 -format '%@' info: 2>/dev/null)
    case $box in *x0+*|0x*|'') return 1 ;; esac
    echo "$box" | sed 's/.*+\([0-9]*\)+[0-9]*$/\1/'
}
# The pixels that differ between two pictures (ImageMagick's AE metric).
differing() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//'; }

# --- New: the client area equals the simulator's picture wherever no text shows ------
focus
xdotool key alt+g && sleep 0.3 && xdotool key n
# Rows 0..367: the mystery ship's lane, the formation, shields, cannon and
# ground; the score line and spare cannons below them are left out. The
# banner asking for a direction key (its box filled with a colour of its
# own, a 2-pixel frame around that) is blanked in both pictures. Shots are
# taken until the picture is the simulator's (New drawn) or time is up.
banner=false
d=
new_drawn() {
    client_shot "$work/new.png" || return 1
    local box blank=()
    box=$(convert "$work/new.png" -fill white +opaque '#141C50' -fill black -opaque '#141C50' \
        -negate -format '%@' info: 2>/dev/null)
    banner=false
    if [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -gt 0 ]; then
        banner=true
        read -r bw bh bx by <<<"${BASH_REMATCH[*]:1}"
        blank=(-fill black -draw "rectangle $((bx - 2)),$((by - 2)) $((bx + bw + 1)),$((by + bh + 1))")
    fi
    convert "$work/new.png" "${blank[@]}" -crop 480x368+0+0 +repage "$work/new-field.png"
    convert "$work/reference.png" "${blank[@]}" -crop 480x368+0+0 +repage "$work/reference-field.png"
    d=$(differing "$work/new-field.png" "$work/reference-field.png")
    $banner && [ "$d" = 0 ]
}
e2e_wait_for 20 new_drawn
if $banner; then e2e_pass "after New a banner asks for a direction key"
else e2e_fail "after New no banner asks for a direction key"; fi
if [ "$d" = 0 ]; then e2e_pass "after New the playfield equals the simulator's"
else
    compare "$work/new-field.png" "$work/reference-field.png" "$work/new-diff.png" 2>/dev/null
    e2e_fail "after New $d playfield pixels differ from the simulator's (see new-diff.png)"
fi

# --- keys --------------------------------------------------------------------------------
# Holding a direction for `ms` milliseconds; prints how far the cannon went.
hold() { # key, ms
    local before after
    client_shot "$work/hold-before.png"; before=$(cannon_left "$work/hold-before.png") || return 1
    focus
    xdotool keydown "$1"; sleep "$(awk "BEGIN { print $2 / 1000 }")"; xdotool keyup "$1"
    sleep 0.2
    client_shot "$work/hold-after.png"; after=$(cannon_left "$work/hold-after.png") || return 1
    echo $((after - before))
}
# A bomb may hit the cannon during a hold: a hold that moved nothing is tried again.
slow=
for attempt in 1 2 3; do
    slow=$(hold Right 400)
    [ -n "$slow" ] && [ "$slow" -ge 8 ] && break
    sleep 1
done
if [ -n "$slow" ] && [ "$slow" -ge 8 ]; then e2e_pass "holding the right arrow moves the cannon ($slow pixels)"
else e2e_fail "holding the right arrow moved the cannon '${slow:-?}' pixels"; fi

# The space bar: a shot shows in the shot's column above the cannon
# (cannonX + 16, 7 pixels right of the base's left edge), or it has already
# hit and the score changed. A bomb in that column, or a cannon that is
# exploding or waiting for a direction key after a loss, means another try.
white_above_cannon() { # client shot, cannon left
    convert "$1" -crop "4x262+$(($2 + 5))+68" +repage -fill black +opaque white \
        -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
score_area() { convert "$1" -crop 330x30+150+366 +repage "$2"; }
tap() { focus; xdotool keydown "$1"; sleep 0.05; xdotool keyup "$1"; }
fired=
score_area "$work/new.png" "$work/score-new.png"
end=$((SECONDS + 25))
while [ -z "$fired" ] && [ "$SECONDS" -lt "$end" ]; do
    client_shot "$work/fire-before.png"
    x=$(cannon_left "$work/fire-before.png") || { tap Left; sleep 0.5; continue; }
    [ "$(white_above_cannon "$work/fire-before.png" "$x")" = 0 ] || { sleep 0.3; continue; }
    focus
    xdotool key space
    sleep 0.08
    client_shot "$work/fire-after.png"
    score_area "$work/fire-after.png" "$work/score-after.png"
    if [ "$(white_above_cannon "$work/fire-after.png" "$x")" != 0 ] ||
        [ "$(differing "$work/score-new.png" "$work/score-after.png")" != 0 ]; then
        fired=yes
    else
        sleep 1.2
        tap Left
    fi
done
if [ -n "$fired" ]; then e2e_pass "the space bar fires a shot"
else e2e_fail "no shot seen after the space bar"; fi

# The game goes on: its picture changes, and it is still the game's picture
# (a blank window has one colour). A direction key starts play again if the
# cannon waits for one after a loss.
moved_since() { # client shot
    tap Left
    client_shot "$work/moved.png" && e2e_differ "$1" "$work/moved.png" &&
        [ "$(e2e_colours "$work/moved.png")" -ge 4 ]
}
game_goes_on() { client_shot "$work/still.png" && e2e_wait_for 15 moved_since "$work/still.png"; }

# --- create and destroy come from the system alone -----------------------------------
# Another program posts them to the main window mid-game. The system refuses
# to queue WM_CREATE (it carries a pointer); WM_DESTROY it queues.
posted=$(probe post main 0x2 0 0)
created=$(probe post main 0x1 0 0)
if [ "$posted" = posted ] && game_goes_on && running; then
    e2e_pass "the game goes on after a posted WM_DESTROY (WM_CREATE: ${created:-?})"
else e2e_fail "after a posted WM_DESTROY ($posted) the game stands still or ended"; fi

# --- the start message comes once ---------------------------------------------------
# Any program can post 0x400: a second start would add a tone and a tick thread
# each time. The paint posted after them is handled after them.
threads_now() { probe threads | awk '{ print $2 }'; }
before=$(threads_now)
for _ in 1 2 3; do probe post main 0x400 0 0 >/dev/null; done
probe post main 0xF 0 0 >/dev/null
if game_goes_on && running; then
    after=$(threads_now)
    if [ -n "$before" ] && [ -n "$after" ] && [ $((after - before)) -lt 2 ]; then
        e2e_pass "three more start messages add no thread ($before, then $after)"
    else e2e_fail "three more start messages: threads $before, then $after"; fi
else e2e_fail "the game stands still after three more start messages"; fi

# --- Options --------------------------------------------------------------------------
dialog_gone() { ! probe dialog "$1" >/dev/null; }
text_of() { awk -v id="$1" '$1 == "control" && $2 == id { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' "$work/dialog.txt"; }

focus
xdotool key alt+o
if e2e_wait_for 30 dialog_shown Options; then
    c=$(checks)
    if [ "$c" = "100 01" ]; then e2e_pass "Options opens with Slow, stored at the session's end, and Sound On"
    else e2e_fail "Options opened with checks '$c', expected '100 01'"; fi
    # Another program posts the Options command twice while it is up, and
    # destroy messages to the dialog and the main window; the modal
    # dialog's loop takes them from the queue. The clicks come after them
    # in the queue, so once they show, the posted messages were handled.
    probe post main 0x111 259 0 >/dev/null
    probe post main 0x111 259 0 >/dev/null
    probe post Options 0x2 0 0 >/dev/null
    probe post main 0x2 0 0 >/dev/null
    click 108; click 275
    if e2e_wait_for 10 checks_are "001 10"; then e2e_pass "Options' radio buttons follow the clicks"
    else e2e_fail "after clicking Turbo and Sound Off the checks are '$(checks)'"; fi
    n=$(probe count Options)
    if [ "$n" = "dialogs 1" ]; then e2e_pass "two more Options commands while it is up open no other"
    else e2e_fail "two more Options commands while it is up: $n"; fi
    click 301
    if e2e_wait_for 30 dialog_gone Options; then e2e_pass "Options' OK ends the dialog"
    else e2e_fail "Options still open after OK"; fi
    if dialog_gone Options && game_goes_on && running; then
        e2e_pass "the game goes on after the messages posted while Options was up"
    else e2e_fail "the game stands still after the messages posted while Options was up"; fi
else
    e2e_fail "Options did not open"
fi
new_waiting_game

focus
xdotool key alt+o
if e2e_wait_for 30 dialog_shown Options; then
    c=$(checks)
    if [ "$c" = "001 10" ]; then e2e_pass "the game took the choices: Options reopens with Turbo and Sound Off"
    else e2e_fail "Options reopened with checks '$c', expected '001 10'"; fi
    xdotool key Escape; sleep 0.5
    if dialog_shown Options; then e2e_pass "Escape leaves Options open"
    else e2e_fail "Escape closed Options"; fi
    xdotool key alt+F4
    if e2e_wait_for 30 dialog_gone Options; then e2e_pass "Options ends on its close request"
    else e2e_fail "Options still open after its close request"; fi
else
    e2e_fail "Options did not open a second time"
fi

# Turbo ticks every 10 ms instead of Slow's 30: the cannon goes up to three
# times as far in the same time. Key delivery and each tick's own work eat
# into that, so half as far again is what is asked.
faster() { [ -n "$fast" ] && [ -n "$slow" ] && [ "$slow" -gt 0 ] && [ $((fast * 2)) -ge $((slow * 3)) ]; }
fast=
for attempt in 1 2; do
    fast=$(hold Right 400)
    faster && break
    sleep 1
done
if faster; then
    e2e_pass "Turbo moves the cannon faster ($fast pixels against $slow)"
else e2e_fail "after Turbo the cannon moved '${fast:-?}' pixels against '${slow:-?}' at Slow"; fi
new_waiting_game

# --- Best of -------------------------------------------------------------------------------
focus
xdotool key alt+i && sleep 0.3 && xdotool key b
if e2e_wait_for 30 dialog_shown "Best score"; then
    t="$(text_of 320)/$(text_of 323) $(text_of 321)/$(text_of 324) $(text_of 322)/$(text_of 325)"
    if [ "$t" = "0001500/003 0000300/001 0000000/000" ]; then e2e_pass "Best of shows the table: $t"
    else e2e_fail "Best of shows '$t'"; fi
    click 301
    if e2e_wait_for 30 dialog_gone "Best score"; then e2e_pass "Best score's Ok ends the dialog"
    else e2e_fail "Best score still open after Ok"; fi
else
    e2e_fail "Best score did not open"
fi

# --- About ------------------------------------------------------------------------------------
focus
xdotool key alt+i && sleep 0.3 && xdotool key a
if e2e_wait_for 30 dialog_shown "About Vorlax"; then
    if grep -q ' Vorlax 2.0 for Windows 32 bits$' "$work/dialog.txt"; then e2e_pass "About shows the program's title"
    else e2e_fail "About lacks its title line"; fi
    click 301
    if e2e_wait_for 30 dialog_gone "About Vorlax"; then e2e_pass "About's OK ends the dialog"
    else e2e_fail "About still open after OK"; fi
else
    e2e_fail "About did not open"
fi

# --- Quit writes the settings ----------------------------------------------------------------
focus
xdotool key alt+g && sleep 0.3 && xdotool key q
if e2e_wait_for 20 eval '! running'; then e2e_pass "Quit ends the program"; game_pid=
else e2e_fail "the program still runs after Quit"; fi
timeout 20 wineserver -w 2>/dev/null

check_stored "stored at Quit" "SPEED:2:2" "SOUND:0:2" "BSTSCR0:   1500:8" "BSTLVL0:      3:8" \
    "BSTSCR1:    300:8" "BSTLVL1:      1:8" "BSTSCR2:      0:8" "BSTLVL2:      0:8"

e2e_finish
