#!/usr/bin/env bash
# A kill at any moment of Quit leaves the Linux program's settings whole: the
# old set or the new one, never some values of each. The old set is typed in
# by hand (SPEED=2, ...); the program writes the same values in its own form
# (SPEED=@ByteArray(2\0), ...), so the file tells which write each value came
# from. Each try: start the program under Xvfb, Quit through the menu, kill -9
# at a random moment (tests/e2e/qt/kill_at.py), and look at the file: half the
# tries at any moment of the Quit, half inside the save, in the 10 ms after
# its first write in the settings or the runtime folder (measured first by a
# few Quits left to end).
# Prints the counts of old, new and torn sets; any torn set is a failure.
# Usage: whole_save.sh VORLAX_BINARY [TRIES]   (default 100)
set -uo pipefail
program=${1:?usage: whole_save.sh VORLAX_BINARY [TRIES]}
tries=${2:-100}
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
e2e_init qt-whole-save
e2e_limit_run $((60 + tries * 10))
work=$E2E_WORK
mkdir -m 700 "$work/run"
store=$work/config/Brenmoor/VRX.conf
mkdir -p "$(dirname "$store")"
names=(SPEED SOUND BSTSCR0 BSTLVL0 BSTSCR1 BSTLVL1 BSTSCR2 BSTLVL2)
old_set() {
    printf '[General]\nSPEED=2\nSOUND=1\nBSTSCR0=3000\nBSTLVL0=4\nBSTSCR1=2000\nBSTLVL1=3\nBSTSCR2=1000\nBSTLVL2=2\n'
}

e2e_start_display 1024x768 || e2e_die "start Xvfb"
e2e_start_wm || e2e_die "start the window manager"

game=
window=
started() { window=$(e2e_window '^Vorlax 2\.0$') && [ -n "$window" ]; }
shown() { xdotool search --onlyvisible --pid "$game" 2>/dev/null | wc -l; }
menu_open() { [ "$(shown)" -gt "$1" ]; }
ended() { ! kill -0 "$game" 2>/dev/null; }
# What the file holds: "old" (every value in the hand-typed form), "new"
# (every value the program's way), or "torn" with the values of each.
verdict() {
    local name old=0 new=0 torn=
    for name in "${names[@]}"; do
        if grep -q "^$name=@ByteArray(" "$store"; then
            new=$((new + 1))
        elif grep -q "^$name=[0-9]" "$store"; then
            old=$((old + 1))
        else
            torn="$torn $name:missing"
        fi
    done
    if [ -z "$torn" ] && [ "$old" -eq 8 ]; then echo old
    elif [ -z "$torn" ] && [ "$new" -eq 8 ]; then echo new
    else echo "torn ($old old, $new new$torn)"; fi
}

# start_and_open_menu: the program drawn, its Game menu open; false if not.
start_and_open_menu() {
    old_set >"$store"
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run "$program" >"$work/game.log" 2>&1 &
    game=$!
    window=
    if ! e2e_wait_for 30 started || ! e2e_wait_for 30 e2e_drawn "$window" "$work/shot.png"; then
        kill -KILL "$game" 2>/dev/null
        wait "$game" 2>/dev/null
        return 1
    fi
    xdotool windowfocus --sync "$window" 2>/dev/null
    local before
    before=$(shown)
    xdotool key alt+g
    e2e_wait_for 10 menu_open "$before"
}

# --- when the save comes after the key ------------------------------------------
# The save's first write may be in the runtime folder (a scratch copy).
folders="$(dirname "$store"):$work/run"
kill_at() { python3 "$(dirname "${BASH_SOURCE[0]}")/kill_at.py" "$@"; }
saves=()
for calibration in 1 2 3 4 5; do
    start_and_open_menu || continue
    ms=$(kill_at measure "$game" "$folders" 0 q)
    [ "$ms" -ge 0 ] && saves+=("$ms")
    e2e_wait_for 10 ended || kill -KILL "$game" 2>/dev/null
    wait "$game" 2>/dev/null
done
[ "${#saves[@]}" -gt 0 ] || e2e_die "a Quit saves the settings"
save_ms=$(printf '%s\n' "${saves[@]}" | sort -n | sed -n "$(((${#saves[@]} + 1) / 2))p")
echo "the save begins ${save_ms} ms after the key (${saves[*]})"

# Half the tries at any moment of the Quit up to twice that, half at a moment
# of the save itself: in the 10 ms after its first write in the folder.
count_old=0 count_new=0 count_torn=0 count_unready=0
declare -A tally
for try in $(seq 1 "$tries"); do
    if ! start_and_open_menu; then
        count_unready=$((count_unready + 1))
        continue
    fi
    if [ $((try % 2)) -eq 1 ]; then
        half=quit
        how="$((RANDOM % (2 * save_ms + 1))) ms after the key"
        kill_at after-key "$game" "$folders" "${how%% *}" q
    else
        half=save
        us=$((RANDOM % 10001))
        how="$(printf '%d.%03d' $((us / 1000)) $((us % 1000))) ms after the first write"
        kill_at after-write "$game" "$folders" "${how%% *}" q
    fi
    wait "$game" 2>/dev/null
    result=$(verdict)
    tally["$half ${result%% *}"]=$((${tally["$half ${result%% *}"]:-0} + 1))
    case $result in
        old) count_old=$((count_old + 1)) ;;
        new) count_new=$((count_new + 1)) ;;
        *) count_torn=$((count_torn + 1)); echo "try $try, killed $how: $result" ;;
    esac
done
e2e_stop_display

echo "kill -9 during Quit, $tries tries: $count_old old, $count_new new, $count_torn torn" \
    "($count_unready never drawn)"
echo "  at any moment of the Quit: ${tally[quit old]:-0} old, ${tally[quit new]:-0} new," \
    "${tally[quit torn]:-0} torn"
echo "  inside the save: ${tally[save old]:-0} old, ${tally[save new]:-0} new," \
    "${tally[save torn]:-0} torn"
e2e_check "no try left a torn set" test "$count_torn" -eq 0
e2e_check "the program was killed both before and after its save" \
    test "$count_old" -gt 0 -a "$count_new" -gt 0
e2e_check "every try drew its window" test "$count_unready" -eq 0
e2e_finish
