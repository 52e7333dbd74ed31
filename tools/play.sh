#!/usr/bin/env bash
# Builds the game and plays it: the Qt program on a desktop; with no display,
# a one-minute autopilot game in the simulator, whose final picture it writes.
set -euo pipefail
cd "$(dirname "$0")/.."

# The default build includes the score server, so its libraries too.
tools/install-deps.sh qt scores
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target vorlax vorlax-sim

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/vorlax ]; then
    exec build/bin/vorlax
fi

mkdir -p out
echo "No display here: playing one minute of autopilot in the simulator instead."
build/bin/vorlax-sim --until 0 --screenshot out/opening.png >/dev/null
build/bin/vorlax-sim --autopilot --until 60000 --screenshot out/autopilot-final.png
echo "Opening playfield: $(pwd)/out/opening.png"
echo "Final picture of the autopilot game: $(pwd)/out/autopilot-final.png"
