#!/usr/bin/env bash
# The browser page in Debian's headless Chromium: its first frame equals the
# simulator's picture at 0 ms pixel for pixel, holding Right moves the
# cannon, Space fires, the menu bar and the dialogs work as the desktop's,
# losing the keyboard pauses, localStorage keeps the settings across a
# reload, a shot sounds, a message box shows, the Fullscreen button and
# Alt+Enter fill the screen at a whole factor, a scripted gamepad moves,
# fires, pauses and lets go when unplugged, a recording made in the page
# (saved while playing, and whole at the end) verifies in vorlax-sim and
# replays in the page; the About box shows the icon; the page's clock follows
# real time at each speed, whose tick periods it prints
# (tests/e2e/web/drive.cjs has the checks).
#   tests/e2e/web/page.sh [PAGE_DIR [VORLAX_SIM]]
# PAGE_DIR (default build-web/bin) holds vorlax.html, .js and .wasm
# (tools/web.sh --build); VORLAX_SIM defaults to build/bin/vorlax-sim.
# puppeteer-core is installed with npm into build-web/e2e (outside git).
# What it saw is kept in $VORLAX_WEB_SHOTS (default /tmp/web-host); the
# downloads go to its work directory, removed at the end.
set -uo pipefail
cd "$(dirname "$0")/../../.."
source tests/e2e/lib.sh
page_dir=${1:-build-web/bin}
sim=${2:-build/bin/vorlax-sim}
shots=${VORLAX_WEB_SHOTS:-/tmp/web-host}
modules=${VORLAX_WEB_NODE_MODULES:-build-web/e2e}
puppeteer_version=24.10.2 # the last that runs on Node 20 and drives Chromium 156

e2e_init web-page
e2e_limit_run 600
[ -f "$page_dir/vorlax.html" ] || e2e_die "no page in $page_dir (tools/web.sh --build)"
[ -x "$sim" ] || e2e_die "no simulator at $sim"
command -v chromium >/dev/null || e2e_die "no chromium (tools/install-deps.sh web)"
if [ ! -d "$modules/node_modules/puppeteer-core" ]; then
    command -v npm >/dev/null || e2e_die "no npm (Debian's npm package, or the one Node.js brings)"
    mkdir -p "$modules"
    [ -f "$modules/package.json" ] || echo '{"private": true}' >"$modules/package.json"
    (cd "$modules" && npm install --no-audit --no-fund --silent "puppeteer-core@$puppeteer_version") ||
        e2e_die "npm could not install puppeteer-core"
fi

# The simulator's picture at 0 ms, as raw RGBA for the driver.
"$sim" --until 0 --screenshot "$E2E_WORK/sim.png" >/dev/null || e2e_die "vorlax-sim failed"
convert "$E2E_WORK/sim.png" -depth 8 rgba:"$E2E_WORK/sim.rgba" || e2e_die "cannot decode the simulator's picture"
mkdir -p "$shots"
cp "$E2E_WORK/sim.png" "$shots/sim-until-0.png"

# A static server on a port it picks itself, with no special headers; ready
# once it says where it listens.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$page_dir" >"$E2E_WORK/server.log" 2>&1 &
server_port() { sed -n 's/.*port \([0-9][0-9]*\).*/\1/p' "$E2E_WORK/server.log" | head -n 1; }
server_ready() { [ -n "$(server_port)" ]; }
e2e_wait_for 30 server_ready || e2e_die "the server did not start"
port=$(server_port)

# A rebuild of the page for the offline check: the build's own assembler run
# again on what emcc emitted, with a page that differs by a comment, so a new
# version replaces the one in the folder it is given.
emitted="$page_dir/../hosts/web/emitted"
rebuild=
if [ -f "$emitted/vorlax.wasm" ]; then
    rebuild="$E2E_WORK/rebuild.sh"
    cat >"$rebuild" <<EOF
set -e
{ cat "$PWD/hosts/web/vorlax.html"; echo "<!-- rebuilt \$(date +%s%N) -->"; } >"$E2E_WORK/rebuilt.html"
cmake -DSHELL="$E2E_WORK/rebuilt.html" -DBOOT="$PWD/hosts/web/page/boot.js" \\
    -DWORKER="$PWD/hosts/web/page/service_worker.js" -DMANIFEST="$PWD/hosts/web/page/manifest.webmanifest" \\
    -DEMITTED_DIR="$emitted" -DOUT_DIR="\$1" -P "$PWD/hosts/web/assemble.cmake" >/dev/null
EOF
fi

# The score server beside the simulator, when it was built: the page served by it.
scores_program=$(dirname "$sim")/vorlax-scores
[ -x "$scores_program" ] || scores_program=

HOME="$E2E_WORK" VORLAX_WEB_SCORES="$scores_program" VORLAX_WEB_REBUILD="$rebuild" VORLAX_WEB_DOWNLOADS="$E2E_WORK/downloads" VORLAX_WEB_PAGE_DIR="$page_dir" \
    node tests/e2e/web/drive.cjs "$modules" "http://127.0.0.1:$port/vorlax.html" \
    "$E2E_WORK/sim.rgba" "$shots" "$sim" >"$E2E_WORK/drive.log" 2>&1
status=$?
while IFS= read -r line; do
    case "$line" in
        PASS:*) e2e_pass "${line#PASS: }" ;;
        FAIL:*) e2e_fail "${line#FAIL: }" ;;
        MEASURE:*) echo "${line#MEASURE: }" ;;
        *) echo "  $line" ;;
    esac
done <"$E2E_WORK/drive.log"
[ "$status" -eq 0 ] || e2e_fail "the driver ended with status $status"
echo "pictures in $shots"
e2e_finish
