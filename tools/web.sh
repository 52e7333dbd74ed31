#!/usr/bin/env bash
# Builds the browser page (build-web/bin/vorlax.html, .js, .wasm) with
# Debian's emscripten and serves it on localhost for trying:
#   tools/web.sh            build, then serve on http://localhost:8000/vorlax.html
#   tools/web.sh --build    build only
#   PORT=8123 tools/web.sh  another port
#   VORLAX_WEB_BUILD=DIR     another build directory
#   CMAKE_BUILD_PARALLEL_LEVEL=N  at most N compile jobs (default: every processor)
set -euo pipefail
cd "$(dirname "$0")/.."
serve=true
case "${1:-}" in
    --build) serve=false ;;
    "") ;;
    *) echo "usage: $0 [--build]" >&2; exit 2 ;;
esac
tools/install-deps.sh web
dir=${VORLAX_WEB_BUILD:-build-web}
# emscripten 3.1.6's JavaScript optimiser finds Debian's acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
cmake --preset web -B "$dir" >/dev/null
cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
echo "the page: $dir/bin/vorlax.html"
if $serve; then
    port=${PORT:-8000}
    echo "serving on http://localhost:$port/vorlax.html (Ctrl+C ends it)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir/bin"
fi
