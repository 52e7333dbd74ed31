#!/usr/bin/env bash
# The browser page's processor time while playing at Normal, measured side by
# side: each page folder given is served and played in a headless Chromium of
# its own, at the same time, with the same keys, and the time of every
# process of each browser is summed from /proc (tests/e2e/web/cpu.cjs). A
# measurement, not a test.
#   tools/web_cpu.sh [SECONDS] LABEL=DIR|floor...   e.g. tools/web_cpu.sh 20 old=/tmp/old-page new=build-web/bin floor
# puppeteer-core comes from build-web/e2e (tests/e2e/web/page.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=20
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
[ $# -gt 0 ] || { echo "usage: $0 [SECONDS] LABEL=DIR|floor..." >&2; exit 2; }
modules=${VORLAX_WEB_NODE_MODULES:-build-web/e2e}
[ -d "$modules/node_modules/puppeteer-core" ] || { echo "no puppeteer-core in $modules (run tests/e2e/web/page.sh once)" >&2; exit 2; }
exec node tests/e2e/web/cpu.cjs "$modules" "$seconds" "$@"
