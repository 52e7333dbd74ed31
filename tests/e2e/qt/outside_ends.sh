#!/usr/bin/env bash
# The real Linux program against what a hostile or unlucky user gives it: a
# bad command line or a FIFO where a file is wanted ends it at once with
# status 2 and the reason on standard error, without a display too; SIGINT
# saves and ends as SIGTERM does; a signal while a start-up box is up ends it;
# a full disk keeps the old settings file and says the system's reason.
# Usage: outside_ends.sh VORLAX_BINARY
set -uo pipefail
program=${1:?usage: outside_ends.sh VORLAX_BINARY}
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
e2e_init qt-outside-ends
e2e_limit_run 300
work=$E2E_WORK
mkdir -m 700 "$work/run"
store=$work/config/Brenmoor/VRX.conf
mkdir -p "$(dirname "$store")"

game=
ended() { ! kill -0 "$game" 2>/dev/null; }
# start NAME [ARGUMENT...]: the program in the background, its output kept.
start() {
    local name=$1
    shift
    XDG_CONFIG_HOME=${config:-$work/config} XDG_RUNTIME_DIR=$work/run "$program" "$@" \
        >"$work/$name.out" 2>"$work/$name.err" &
    game=$!
}
# finish NAME STATUS: the program ends by itself within 15 s with STATUS.
finish() {
    local status
    if e2e_wait_for 15 ended; then
        wait "$game"
        status=$?
        e2e_check "$1: ends with $2 (was $status)" test "$status" -eq "$2"
    else
        e2e_fail "$1: ends within 15 s"
        kill -KILL "$game" 2>/dev/null
        wait "$game" 2>/dev/null
    fi
    game=
}
said() { # name, text: standard error holds the text, once
    e2e_check "$1: says \"$2\" once" test "$(grep -cF -- "$2" "$work/$1.err")" -eq 1
}

# --- without a display: nothing waits for an answer ---------------------------------
export QT_QPA_PLATFORM=offscreen
mkfifo "$work/fifo"
start bad-option --bogus
finish bad-option 2
said bad-option 'vorlax: unknown option "--bogus"'

start fifo-tick-log --tick-log "$work/fifo"
finish fifo-tick-log 2
said fifo-tick-log "cannot create the tick log \"$work/fifo\": a FIFO, not a regular file"

start full-tick-log --tick-log /dev/full
finish full-tick-log 2
said full-tick-log 'cannot write the tick log "/dev/full": No space left on device'

start folder-tick-log --tick-log "$work"
finish folder-tick-log 2
said folder-tick-log "cannot create the tick log \"$work\": a directory, not a regular file"

mkfifo "$store"
start fifo-store
finish fifo-store 2
said fifo-store "cannot read the settings file $store: a FIFO, not a regular file"
rm -f "$store"
truncate -s 2G "$store"
start huge-store
finish huge-store 2
said huge-store "cannot read the settings file $store: larger than the limit of 64 KiB"
rm -f "$store"

# --- SIGINT mid-game saves as a quit does ----------------------------------------
printf '[General]\nSPEED=2\nSOUND=1\nBSTSCR0=1500\nBSTLVL0=3\n' >"$store"
start interrupt --tick-log "$work/interrupt.log"
# The game runs once its ticks are logged (flushed every hundred).
# ticking LOG: more than a hundred lines logged.
ticking() { [ -f "$1" ] && [ "$(wc -l <"$1")" -gt 100 ]; }
e2e_wait_for 30 ticking "$work/interrupt.log" || e2e_fail "interrupt: the game ticks"
kill -INT "$game"
finish interrupt 0
for line in 'SPEED=@ByteArray(2\0)' 'SOUND=@ByteArray(1\0)' 'BSTSCR0=@ByteArray(   1500\0)' \
    'BSTLVL0=@ByteArray(      3\0)' 'BSTSCR2=@ByteArray(      0\0)'; do
    e2e_check "interrupt: $line saved" grep -qxF "$line" "$store"
done

# --- a full disk: the old file stays, the system's reason is said --------------------
if mkdir "$work/full" && mount -t tmpfs -o size=16k tmpfs "$work/full" 2>/dev/null; then
    mkdir -p "$work/full/Brenmoor"
    printf '[General]\nSPEED=2\nSOUND=1\n' >"$work/full/Brenmoor/VRX.conf"
    cp "$work/full/Brenmoor/VRX.conf" "$work/old.conf"
    dd if=/dev/zero of="$work/full/filler" bs=1k count=64 2>/dev/null
    config=$work/full start full-disk --tick-log "$work/full-disk.log"
    e2e_wait_for 30 ticking "$work/full-disk.log" || e2e_fail "full disk: the game ticks"
    kill -TERM "$game"
    finish full-disk 0
    said full-disk "The settings file $work/full/Brenmoor/VRX.conf cannot be written: No space left on device."
    e2e_check "full disk: the old file is as it was" cmp -s "$work/old.conf" "$work/full/Brenmoor/VRX.conf"
    umount "$work/full"
else
    echo "note: no tmpfs can be mounted here; the full disk is not tried"
fi

# --- start-up boxes under X: a signal ends the program while one is up -----------------
export QT_QPA_PLATFORM=xcb
e2e_start_display 1024x768 || e2e_die "start Xvfb"
e2e_start_wm || e2e_die "start the window manager"
box_up() { [ -n "$(e2e_window "^$1\$")" ]; }
# box_then SIGNAL NAME TITLE STATUS ARGUMENT...: the box comes up; the signal ends it all.
box_then() {
    local signal=$1 name=$2 title=$3 status=$4
    shift 4
    start "$name" "$@"
    if e2e_wait_for 30 box_up "$title"; then
        e2e_pass "$name: the box \"$title\" is up"
        kill -"$signal" "$game"
    else
        e2e_fail "$name: the box \"$title\" is up"
    fi
    finish "$name" "$status"
}
box_then TERM help Information 0 --help
box_then HUP bad-option-box Erreur 2 --bogus
box_then INT tick-log-box Erreur 2 --tick-log "$work/fifo"
e2e_stop_display

e2e_finish
