#!/usr/bin/env bash
# The score server's figures, measured side by side in one run on the
# loopback address (a measurement, not a test):
#   - GET /api/scores with wrk: vorlax-scores against nginx serving the same
#     bytes as a static file (requests per second and p99, each in turn);
#   - verifications per second of ten-minute games (vorlax-scores reverify
#     on a database of genuine games), with one verifier and with one a core;
#   - the server's memory with 2,000 connections open.
#   tools/scores-bench.sh [BUILD_DIR]     (default build; tools/install-deps.sh scores-bench)
# BENCH_SECONDS (default 10), BENCH_ROUNDS (default 2), BENCH_CONNECTIONS (default 64), BENCH_GAMES
# (default 300) adjust it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scores=$PWD/$build/bin/vorlax-scores
sim=$PWD/$build/bin/vorlax-sim
seconds=${BENCH_SECONDS:-10}
connections=${BENCH_CONNECTIONS:-64}
games=${BENCH_GAMES:-300}
cores=$(nproc)
threads=$(( cores < 4 ? cores : 4 ))
for program in "$scores" "$sim" /usr/sbin/nginx /usr/bin/wrk; do
    [ -x "$program" ] || { echo "scores-bench: $program is missing (tools/install-deps.sh scores-bench, then build)" >&2; exit 2; }
done

work=$(mktemp -d)
server_pid= nginx_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Genuine ten-minute games, each a file of its own (a few ms apart in length,
# so that no two are the same run).
echo "making $games ten-minute games..."
mkdir "$work/games"
seq 0 $((games - 1)) | xargs -P "$cores" -I{} sh -c \
    "'$sim' --autopilot --until \$((600000 + {} * 7)) --record '$work/games/{}.rec' >/dev/null"

start_server() { # extra options...
    "$scores" serve --db "$work/scores.db" --listen 127.0.0.1:0 --submit-rate 1000000 "$@" \
        >"$work/server.out" 2>"$work/server.err" &
    server_pid=$!
    until grep -q "^listening on" "$work/server.out"; do
        kill -0 "$server_pid" || { cat "$work/server.err"; exit 1; }
        sleep 0.05
    done
    port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/server.out")
}
stop_server() {
    kill "$server_pid"; wait "$server_pid" || true; server_pid=
}

start_server
for file in "$work"/games/*.rec; do
    curl -s -o /dev/null --data-binary @"$file" "http://127.0.0.1:$port/api/runs?name=Bench"
done
# The board of the first runs once they are verified.
until [ "$(sqlite3 "$work/scores.db" "SELECT COUNT(*) FROM runs WHERE queued = 1")" = 0 ]; do
    sleep 0.1
done
curl -s "http://127.0.0.1:$port/api/scores?speed=1&limit=10" >"$work/scores.json"
echo "GET /api/scores: $(wc -c <"$work/scores.json") bytes"

# nginx with the same bytes as a static file, on a port of its own.
mkdir -p "$work/nginx/html/api" "$work/nginx/logs"
cp "$work/scores.json" "$work/nginx/html/api/scores"
nginx_port=$((port + 1))
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes $threads;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 4096; }
http {
    access_log off;
    default_type application/json;
    server {
        listen 127.0.0.1:$nginx_port;
        root $work/nginx/html;
        location / { }
    }
}
EOF
/usr/sbin/nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
until curl -s -o /dev/null "http://127.0.0.1:$nginx_port/api/scores"; do sleep 0.05; done

stop_server
start_server --threads "$threads"
bench() { # name url
    local report
    report=$(wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency "$2")
    printf '%-14s %10s requests/s   p99 %s\n' "$1" \
        "$(awk '/^Requests\/sec:/ {print $2}' <<<"$report")" \
        "$(awk '$1 == "99%" {print $2}' <<<"$report")"
}
echo "wrk: $threads threads, $connections connections, ${seconds}s each, both given $threads threads"
for round in $(seq "${BENCH_ROUNDS:-2}"); do
    bench "vorlax-scores" "http://127.0.0.1:$port/api/scores?speed=1&limit=10"
    bench "nginx" "http://127.0.0.1:$nginx_port/api/scores"
done

# Memory with 2,000 connections open, each having asked for the board.
python3 - "$port" "$server_pid" <<'EOF'
import resource, socket, sys
port, pid = int(sys.argv[1]), int(sys.argv[2])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, 8192)), hard))
def rss():
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
before = rss()
socks = [socket.create_connection(("127.0.0.1", port)) for _ in range(2000)]
for s in socks:
    s.sendall(b"GET /api/scores HTTP/1.1\r\nHost: x\r\n\r\n")
for s in socks:
    data = b""
    while b"\r\n\r\n" not in data:
        data += s.recv(4096)
print("memory: %d KiB before, %d KiB with 2,000 connections open" % (before, rss()))
EOF
stop_server

# Verifications: every stored run replayed again.
for verifiers in 1 "$cores"; do
    started=$(date +%s.%N)
    "$scores" reverify --db "$work/scores.db" --sim "$sim" --verifiers "$verifiers" >/dev/null
    ended=$(date +%s.%N)
    awk -v n="$games" -v v="$verifiers" -v s="$started" -v e="$ended" 'BEGIN {
        rate = n / (e - s); printf "verifications: %d verifiers, %.1f a second, %.1f a second a verifier\n", v, rate, rate / v }'
done
