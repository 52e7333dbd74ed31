#!/usr/bin/env python3
"""The figures of a board for many players (a measurement, not a test), on
this machine, loopback only: ten-minute games submitted by 200 clients
while 8 more read the board, verified

  - on PostgreSQL by 2 servers and 1, 2, 4 and 8 workers (each worker one
    verifier, as a small machine would be),
  - on SQLite by one server with as many verifiers,

each in turn on a fresh database: verified games a second (from the first
submission to the last verdict), p50 and p99 of the submissions (each
answered at its verdict, or after 2 s with its run queued) and of the board.

    cluster_bench.py --scores build/bin/vorlax-scores --sim build/bin/vorlax-sim
                     [--games N] [--workers 1,2,4,8]
"""
import argparse
import os
import shutil
import sqlite3
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cluster_test  # noqa: E402
from cluster_test import Load, Server, in_parallel, make_game, percentile  # noqa: E402
from pg_cluster import PostgresCluster, ScoresCluster, wait_for  # noqa: E402


class Games:
    """What Load submits: genuine ten-minute games only."""

    def __init__(self, count):
        self.genuine = in_parallel(lambda i: make_game("ten-%d" % i, 600000 + 7 * i, i),
                                   range(count))
        self.tasks = [("genuine", i) for i in range(count)]
        self.live = {}

    def name(self, kind, index):
        return "ten%d" % index

    def recording(self, kind, index):
        return self.genuine[index]


def measure(label, board, games, queued, received):
    """queued(): the runs not verified yet; received(): each run's time of
    arrival in the store, by its id."""
    load = Load(board, games)
    started = time.monotonic()
    load.run()
    wait_for("the queue to drain", lambda: queued() == 0, timeout=1800)
    seconds = time.monotonic() - started
    # How long a submission took to reach the store (the store's clock is
    # this machine's): what the answer waits for beyond it is its verdict.
    arrived = received()
    stored_ms = [arrived[answer[1]["id"]] - load.sent_ms[number]
                 for number, answer in load.answers.items()]
    print("%-24s %6.1f games/s   submissions p50 %4.0f ms p99 %4.0f ms (stored p50 %4.0f ms "
          "p99 %4.0f ms)   board p50 %4.1f ms p99 %5.1f ms" % (
              label, len(games.tasks) / seconds, percentile(load.submit_ms, 0.5),
              percentile(load.submit_ms, 0.99), percentile(stored_ms, 0.5),
              percentile(stored_ms, 0.99), percentile(load.board_ms, 0.5),
              percentile(load.board_ms, 0.99)))
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--scores", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--games", type=int, default=1600)
    parser.add_argument("--workers", default="1,2,4,8")
    options = parser.parse_args()
    cluster_test.SCORES = scores = os.path.abspath(options.scores)
    cluster_test.SIM = sim = os.path.abspath(options.sim)
    cluster_test.WORK = work = tempfile.mkdtemp(prefix="vorlax-cluster-bench-")
    cluster_test.CLUSTER = cluster = PostgresCluster()
    try:
        cluster.start()
        print("making %d ten-minute games..." % options.games)
        games = Games(options.games)
        print("%d cores; each load: %d games, 200 clients submitting, 8 reading the board"
              % (os.cpu_count(), options.games))
        for count in map(int, options.workers.split(",")):
            board = ScoresCluster(scores, sim, cluster, "bench_%d" % count, work, servers=2,
                                  workers=count, server_args=("--submit-rate", "1000000"),
                                  worker_args=("--verifiers", "1")).start()
            try:
                measure("PostgreSQL, %d worker%s" % (count, "s" if count > 1 else ""), board,
                        games, lambda: int(board.sql(
                            "SELECT COUNT(*) FROM runs WHERE queued = 1")[0][0]),
                        lambda: {int(i): int(ms) for i, ms in board.sql(
                            "SELECT id, received_ms FROM runs")})
            finally:
                board.stop()
            db = os.path.join(tempfile.mkdtemp(dir=work), "scores.db")
            server = Server(scores, sim, db, "bench-sqlite-%d" % count, work,
                            ("--submit-rate", "1000000", "--verifiers", str(count))).start()
            try:
                lite = sqlite3.connect(db)
                measure("SQLite, %d verifier%s" % (count, "s" if count > 1 else ""),
                        type("One", (), {"servers": [server]})(), games,
                        lambda: lite.execute("SELECT COUNT(*) FROM runs WHERE queued = 1")
                        .fetchone()[0],
                        lambda: dict(lite.execute("SELECT id, received_ms FROM runs")))
            finally:
                server.stop()
    finally:
        cluster.remove()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
