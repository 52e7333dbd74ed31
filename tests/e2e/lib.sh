# Shared set-up of the end-to-end scripts and tools/pacing.sh (bash, sourced):
# a private X server, a window manager, a Wine prefix and a sound server,
# check counting, waiting for a state, and one cleanup for all of it.
#
#   e2e_init NAME [KEEP]       work directory $E2E_WORK, the cleanup trap;
#                              KEEP=1 (default $VORLAX_E2E_KEEP) keeps the directory
#   e2e_limit_run SECONDS      ends the whole run (as a failure) after that long
#   e2e_pass / e2e_fail LABEL  one check's outcome
#   e2e_check LABEL CMD...     passes when CMD succeeds
#   e2e_die LABEL              a failure after which nothing can go on: finishes
#   e2e_finish                 "N passed, N failed"; exits non-zero on a failure
#                              or when nothing passed
#   e2e_wait_for SECONDS CMD...  polls CMD until it succeeds; status 1 at the deadline
#   e2e_start_display [WxH]    Xvfb on a display number the server picks itself;
#                              exports DISPLAY
#   e2e_start_wm               openbox, returning once it manages the screen;
#                              E2E_WM_PID stays empty when openbox is not installed
#   e2e_stop_display           stops the window manager and the X server
#   e2e_wine_prefix            a fresh 32-bit prefix in $E2E_WORK/prefix; exports
#                              WINEPREFIX, WINEARCH, WINEDEBUG, WINEDLLOVERRIDES
#   e2e_start_pulse            a private PulseAudio with the null sink "nul" as the
#                              default; exports XDG_RUNTIME_DIR (where clients find it)
#   e2e_pulse_runs             the sound server answers
#   e2e_window TITLE_REGEX     prints the first X window of that title, if any
#   e2e_colours PICTURE        how many colours a picture holds
#   e2e_drawn WINDOW PICTURE   captures the window; true once it shows 4 colours or more
#   e2e_differ A B             two pictures differ in some pixel (or in size)

E2E_WORK=
E2E_WM_PID=
_e2e_passed=0
_e2e_failed=0
_e2e_keep=0
_e2e_xvfb=
_e2e_pulse=
_e2e_prefix=
_e2e_displays=0

e2e_init() { # name, [keep]
    _e2e_keep=${2:-${VORLAX_E2E_KEEP:-0}}
    E2E_WORK=$(mktemp -d "/tmp/vorlax-$1.XXXXXX") || { echo "FAIL: no work directory" >&2; exit 1; }
    trap _e2e_cleanup EXIT
    trap 'exit 1' INT TERM
}

e2e_pass() { echo "PASS: $*"; _e2e_passed=$((_e2e_passed + 1)); }
e2e_fail() { echo "FAIL: $*"; _e2e_failed=$((_e2e_failed + 1)); }
e2e_check() { # label, command...
    local label=$1
    shift
    if "$@"; then e2e_pass "$label"; else e2e_fail "$label"; fi
}
e2e_finish() {
    echo "$_e2e_passed passed, $_e2e_failed failed"
    [ "$_e2e_failed" -eq 0 ] && [ "$_e2e_passed" -gt 0 ]
    exit $?
}
e2e_die() { e2e_fail "$*"; e2e_finish; }

e2e_wait_for() { # seconds, command...
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}

# A watchdog of its own, so that a run that hangs still ends and cleans up.
e2e_limit_run() { # seconds
    (
        trap 'kill "$nap" 2>/dev/null; exit 0' TERM
        sleep "$1" &
        nap=$!
        wait "$nap"
        echo "FAIL: the run took longer than $1 s" >&2
        kill -TERM $$ 2>/dev/null
    ) &
}

# --- X server and window manager --------------------------------------------------
# The server writes the number it took to the descriptor once it accepts
# connections, so two runs at once never pick the same one.
e2e_start_display() { # [WIDTHxHEIGHT]
    local size=${1:-1024x768}
    _e2e_displays=$((_e2e_displays + 1))
    local chosen="$E2E_WORK/display-$_e2e_displays"
    : >"$chosen"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$chosen" \
        >"$E2E_WORK/xvfb-$_e2e_displays.log" 2>&1 &
    _e2e_xvfb=$!
    if ! e2e_wait_for 60 _e2e_line_written "$chosen"; then
        tail -5 "$E2E_WORK/xvfb-$_e2e_displays.log" >&2
        return 1
    fi
    DISPLAY=:$(head -n 1 "$chosen")
    export DISPLAY
}
# read fails on a line that has no newline yet
_e2e_line_written() { local line; read -r line <"$1" && [ -n "$line" ]; }

# Ready means openbox has run its start-up command, which comes after it has
# taken the screen and adopted the windows already there, and the root window
# names a live check window (the EWMH test for a running window manager). The
# property alone appears early in openbox's start-up, before it handles any
# request.
e2e_start_wm() {
    E2E_WM_PID=
    if ! command -v openbox >/dev/null; then
        echo "note: openbox is not installed; no window manager" >&2
        return 0
    fi
    local ready="$E2E_WORK/wm-ready-$_e2e_displays"
    openbox --startup "touch '$ready'" >"$E2E_WORK/openbox-$_e2e_displays.log" 2>&1 &
    E2E_WM_PID=$!
    e2e_wait_for 60 _e2e_wm_ready "$ready"
}
_e2e_wm_ready() { [ -e "$1" ] && kill -0 "$E2E_WM_PID" 2>/dev/null && _e2e_wm_check; }
_e2e_wm_check() {
    local id
    id=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$id" ] && xprop -id "$id" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "# $id\$"
}

e2e_stop_display() {
    _e2e_stop "$E2E_WM_PID" "$_e2e_xvfb"
    E2E_WM_PID= _e2e_xvfb=
}

e2e_window() { # title regex
    xdotool search --name "$1" 2>/dev/null | head -n 1
}

e2e_colours() { convert "$1" -format %k info: 2>/dev/null; }
e2e_drawn() { # window, picture
    local colours
    import -window "$1" "$2" 2>/dev/null && colours=$(e2e_colours "$2") && [ "${colours:-0}" -ge 4 ]
}
# ImageMagick's AE metric counts the differing pixels; pictures of different
# sizes give an error instead of a count.
e2e_differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//')" != 0 ]; }

# --- Wine -------------------------------------------------------------------------------
# The Mono and Gecko installers are switched off: their dialogs would wait
# for a user.
e2e_wine_prefix() {
    export WINEPREFIX="$E2E_WORK/prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    _e2e_prefix=$WINEPREFIX
    timeout 120 wineboot -i >"$E2E_WORK/wineboot.log" 2>&1 && timeout 60 wineserver -w
}

# --- sound --------------------------------------------------------------------------------
# Its own runtime directory and home, so it meets no other server or cookie;
# anonymous clients, so the programs need no cookie either.
e2e_start_pulse() {
    export XDG_RUNTIME_DIR="$E2E_WORK/run"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$E2E_WORK/pulse-home"
    env -u DISPLAY HOME="$E2E_WORK/pulse-home" pulseaudio --daemonize=no -n \
        --exit-idle-time=-1 --disallow-exit \
        --load="module-null-sink sink_name=nul" \
        --load="module-native-protocol-unix auth-anonymous=1" >"$E2E_WORK/pulse.log" 2>&1 &
    _e2e_pulse=$!
    e2e_wait_for 60 e2e_pulse_runs && pactl set-default-sink nul
}
e2e_pulse_runs() { pactl info >/dev/null 2>&1; }

# --- cleanup -------------------------------------------------------------------------------
# Stops the processes and waits for them to end, killing what outlives a
# generous grace period.
_e2e_stop() { # pid...
    local pid
    for pid in "$@"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null; done
    e2e_wait_for 10 _e2e_all_ended "$@" || for pid in "$@"; do [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; done
    for pid in "$@"; do [ -n "$pid" ] && wait "$pid" 2>/dev/null; done
    return 0
}
_e2e_all_ended() {
    local pid
    for pid in "$@"; do [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && return 1; done
    return 0
}

# Every background job of the script is stopped: its own programs first,
# then Wine, the sound server, the window manager, and the X server last, so
# that no client loses its display while it is being stopped.
_e2e_cleanup() {
    local status=$? pid own=()
    trap - INT TERM
    for pid in $(jobs -pr); do
        case " $_e2e_pulse $E2E_WM_PID $_e2e_xvfb " in *" $pid "*) ;; *) own+=("$pid") ;; esac
    done
    _e2e_stop "${own[@]}"
    [ -n "$_e2e_prefix" ] && WINEPREFIX=$_e2e_prefix timeout 20 wineserver -k 2>/dev/null
    _e2e_stop "$_e2e_pulse"
    _e2e_stop "$E2E_WM_PID"
    _e2e_stop "$_e2e_xvfb"
    if [ -n "$E2E_WORK" ]; then
        if [ "$_e2e_keep" = 1 ]; then echo "work directory kept: $E2E_WORK"; else rm -rf "$E2E_WORK"; fi
    fi
    return "$status"
}
