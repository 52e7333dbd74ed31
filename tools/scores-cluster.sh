#!/usr/bin/env bash
# A board for many players on this machine: a PostgreSQL 15 cluster of
# Debian's packages made in a temporary folder and run by an unprivileged
# user (the package's postgres, when run as root), servers and workers of
# vorlax-scores in front of it on 127.0.0.1, all stopped and removed at the
# end (Ctrl-C, or the end of COMMAND). The cluster tests use the same
# fixture (tests/scores/pg_cluster.py).
#   tools/scores-cluster.sh [BUILD_DIR] [--servers N] [--workers N] [--verifiers N] [-- COMMAND...]
# COMMAND runs with SCORES_SERVERS (the servers' URLs), SCORES_DB (the
# database's URL) and PGPASSFILE (its password) in its environment, e.g.
#   tools/scores-cluster.sh -- sh -c 'build/bin/vorlax-scores submit game.rec --name Ann --server ${SCORES_SERVERS%% *}'
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then build=$1; shift; fi
tools/install-deps.sh scores-cluster
for program in "$build/bin/vorlax-scores" "$build/bin/vorlax-sim"; do
    [ -x "$program" ] || { echo "scores-cluster: $program is missing (build first)" >&2; exit 2; }
done
exec python3 tests/scores/pg_cluster.py --scores "$build/bin/vorlax-scores" \
    --sim "$build/bin/vorlax-sim" "$@"
