#!/usr/bin/env python3
"""The figures of a board for many players (a measurement, not a test), on
this machine, loopback only: ten-minute games submitted by 200 clients
while 8 more read the board, verified

  - on PostgreSQL by 2 servers and 1, 2, 4 and 8 workers (each worker one
    verifier, as a small machine would be),
  - on SQLite by one server with as many verifiers,

each in turn on a fresh database, twice:

  - under load: verified games a second from the first submission to the
    last verdict, p50 and p99 of the submissions (each answered at its
    verdict, or after 2 s with its run queued), of their arrival in the
    store, and of the board;
  - draining: the same games queued first with no one verifying, then the
    verifiers started: games a second from the first verdict to the last
    (what the verifiers can do, whatever the clients), and how busy the
    machine's cores were meanwhile.

    cluster_bench.py --scores build/bin/vorlax-scores --sim build/bin/vorlax-sim
                     [--games N] [--workers 1,2,4,8]
"""
import argparse
import os
import pwd
import shutil
import sqlite3
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cluster_test  # noqa: E402
from cluster_test import Load, Server, in_parallel, make_game, percentile  # noqa: E402
from pg_cluster import PostgresCluster, ScoresCluster, Worker, wait_for  # noqa: E402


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


def cpu_seconds(pid):
    """A process's processor time so far, its reaped children's (the
    replays) included."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return sum(int(v) for v in fields[11:15]) / os.sysconf("SC_CLK_TCK")


def postgres_pids():
    """The cluster's processes (the postgres user's: nothing else of it
    runs here)."""
    owner = pwd.getpwnam("postgres").pw_uid if os.geteuid() == 0 else os.geteuid()
    pids = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.stat("/proc/" + pid).st_uid == owner and \
                    open("/proc/%s/comm" % pid).read().startswith("postgres"):
                pids.append(int(pid))
        except OSError:
            continue
    return pids


class CpuUse:
    """Where the processor time went while the queue drained: the
    verifiers (each worker or server with its replays), the database, and
    the machine as a whole (/proc/stat, other users' too)."""

    def __init__(self, verifiers):
        self.verifiers = verifiers  # () -> the pids that verify

    @staticmethod
    def machine():
        with open("/proc/stat") as f:
            fields = [int(v) for v in f.readline().split()[1:]]
        return sum(fields), fields[3] + fields[4]

    def __enter__(self):
        self.started = time.monotonic()
        self.machine_before = self.machine()
        self.database_before = {pid: cpu_seconds(pid) for pid in postgres_pids()}
        return self

    def __exit__(self, *_):
        seconds = time.monotonic() - self.started
        total, idle = self.machine()
        spent = total - self.machine_before[0]
        self.machine_busy = 1 - (idle - self.machine_before[1]) / spent if spent else 0
        pids = self.verifiers()
        self.verifier_cores = sum(cpu_seconds(pid) for pid in pids) / seconds
        self.database_cores = sum(cpu_seconds(pid) - self.database_before.get(pid, 0.0)
                                  for pid in postgres_pids()) / seconds
        self.per_verifier = self.verifier_cores / max(1, len(pids))


def drain_rate(verified_ms):
    """Games a second from the first verdict to the last."""
    span = max(verified_ms) - min(verified_ms)
    return (len(verified_ms) - 1) * 1000 / span if span else 0


def drain(label, board, games, start_verifiers, queued, verified_ms, verifiers, count):
    """start_verifiers() starts them; verifiers() gives their pids (each
    started for this drain, so all its time is the drain's)."""
    Load(board, games).run()  # stored, nobody verifying
    with CpuUse(verifiers) as cpu:
        start_verifiers()
        wait_for("the queue to drain", lambda: queued() == 0, timeout=1800)
    print("%-24s %6.1f games/s draining the queue; verifying %.1f cores (%.0f %% of each of %d), "
          "the database %.1f, the machine %.0f %% busy" % (
              label, drain_rate(verified_ms()), cpu.verifier_cores, 100 * cpu.verifier_cores /
              count, count, cpu.database_cores, 100 * cpu.machine_busy))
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
            plural = "s" if count > 1 else ""
            pg_label = "PostgreSQL, %d worker%s" % (count, plural)
            lite_label = "SQLite, %d verifier%s" % (count, plural)
            for draining in (False, True):
                board = ScoresCluster(scores, sim, cluster, "bench_%d_%d" % (count, draining),
                                      work, servers=2, workers=0 if draining else count,
                                      server_args=("--submit-rate", "1000000"),
                                      worker_args=("--verifiers", "1")).start()
                sql = board.sql
                queued = lambda: int(sql("SELECT COUNT(*) FROM runs WHERE queued = 1")[0][0])
                try:
                    if draining:
                        def start_workers():
                            workers = [Worker(scores, sim, board.db, "%s-late-%d" % (
                                board.database, i), work, ("--verifiers", "1"))
                                       for i in range(count)]
                            for worker in workers:
                                worker.launch()
                            for worker in workers:
                                board.workers.append(worker.ready())
                        drain(pg_label, board, games, start_workers, queued, lambda: [
                            int(ms) for (ms,) in sql("SELECT verified_ms FROM runs")],
                              lambda: [worker.pid for worker in board.workers], count)
                    else:
                        measure(pg_label, board, games, queued, lambda: {
                            int(i): int(ms) for i, ms in sql("SELECT id, received_ms FROM runs")})
                finally:
                    board.stop()

                db = os.path.join(tempfile.mkdtemp(dir=work), "scores.db")
                # Draining: stored by a server whose verifiers cannot start,
                # then verified by one that can.
                server = Server(scores, "/nonexistent" if draining else sim, db,
                                "bench-sqlite-%d-%d" % (count, draining), work,
                                ("--submit-rate", "1000000", "--verifiers", str(count))).start()
                lite = sqlite3.connect(db)
                lite_queued = lambda: lite.execute(
                    "SELECT COUNT(*) FROM runs WHERE queued = 1").fetchone()[0]
                one = type("One", (), {"servers": [server]})()
                try:
                    if draining:
                        def restart():
                            server.stop()
                            server.args[server.args.index("--sim") + 1] = sim
                            server.start()
                        drain(lite_label, one, games, restart, lite_queued, lambda: [
                            ms for (ms,) in lite.execute("SELECT verified_ms FROM runs")],
                              lambda: [server.pid], count)
                    else:
                        measure(lite_label, one, games, lite_queued,
                                lambda: dict(lite.execute("SELECT id, received_ms FROM runs")))
                finally:
                    server.stop()
    finally:
        cluster.remove()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
