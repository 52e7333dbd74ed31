#!/usr/bin/env python3
"""vorlax-scores on PostgreSQL: a real cluster of Debian's packages started
by this test (tests/scores/pg_cluster.py), servers and workers on the
loopback address, genuine games made by vorlax-sim's autopilot, and the
faults a board for many players meets: a worker killed or stalled
mid-verification, a server killed mid-request, the database restarted, a
worker's clock an hour off. Every wait is for a state, bounded in time;
every loop is bounded in count.

    cluster_test.py --scores build/bin/vorlax-scores --sim build/bin/vorlax-sim [CASES...]
"""
import argparse
import collections
import concurrent.futures
import glob
import hashlib
import http.client
import json
import os
import queue
import random
import shutil
import signal
import sqlite3
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pg_cluster import (PostgresCluster, ScoresCluster, Server, Worker,  # noqa: E402
                        shifted_clock, wait_for)

SCORES = SIM = WORK = CLUSTER = None
CORES = os.cpu_count() or 2
REQUEST_TIMEOUT_S = 60
# A client tries again (the same bytes: the same run) when a server is gone
# or busy, for at most this long.
RETRY_FOR_S = 90


def run_sim(*args):
    return subprocess.run([SIM, *args], capture_output=True, timeout=120)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def make_game(name, until_ms, variant=0, session=None):
    """A genuine autopilot game: until_ms long, with a key of the variant's
    own pressed on top of the autopilot's so that no two are the same."""
    script = os.path.join(WORK, name + ".script")
    path = os.path.join(WORK, name + ".rec")
    with open(script, "w") as f:
        if session:
            f.write("0 session %s\n" % session)
        at = 300 + (variant * 53) % max(1, min(until_ms - 400, 20000))
        key = ("left", "right", "space")[variant % 3]
        f.write("%d keydown %s\n%d keyup %s\n" % (at, key, at + 40 + variant % 200, key))
    made = run_sim("--autopilot", "--until", str(until_ms), "--script", script, "--record", path)
    assert made.returncode == 0, made.stderr
    return read(path)


def replay_summary(recording):
    """What the simulator itself says of a recording."""
    with tempfile.NamedTemporaryFile(dir=WORK, suffix=".rec", delete=False) as f:
        f.write(recording)
    try:
        done = run_sim("--replay", f.name, "--summary", "json")
        return json.loads(done.stdout)
    finally:
        os.unlink(f.name)


def tamper(recording, variant):
    """The recording with one key line moved a tick, or one hash changed."""
    lines = recording.split(b"\n")
    if variant % 2 == 0:
        checks = [i for i, line in enumerate(lines) if b" check " in line]
        i = checks[variant // 2 % len(checks)]
        fields = lines[i].split(b" ")
        fields[2] = (b"0" if fields[2][:1] != b"0" else b"1") + fields[2][1:]
        lines[i] = b" ".join(fields)
        return b"\n".join(lines)
    for i in range(10, len(lines) - 1):
        fields = lines[i].split(b" ")
        if len(fields) == 4 and fields[2] in (b"keydown", b"keyup"):
            tick = int(fields[0])
            before, after = lines[i - 1].split(b" ")[0], lines[i + 1].split(b" ")[0]
            if before.isdigit() and after.isdigit() and int(before) < tick < int(after) - 1:
                lines[i] = b" ".join([str(tick + 1).encode()] + fields[1:])
                return b"\n".join(lines)
    raise AssertionError("no key to move")


MALFORMED = (
    lambda r: r.replace(b"vorlax-recording 2\n", b"vorlax-recording 9\n", 1),
    lambda r: r.replace(b"\nhost ", b"\nhots ", 1),
    lambda r: r.replace(b"\nspeed 1\n", b"\nspeed fast\n", 1),
    lambda r: r.split(b"\n", 1)[1],
)


def in_parallel(function, items, threads=CORES):
    with concurrent.futures.ThreadPoolExecutor(threads) as pool:
        return list(pool.map(function, items))


class Client:
    """HTTP to several servers, as a client behind one address would see
    them: another server is tried, the same request again, when one is gone
    or answers 5xx."""

    def __init__(self, servers):
        self.servers = servers
        self.lock = threading.Lock()
        self.cut = collections.Counter()  # what failed, by kind

    def once(self, server, method, path, body=None, timeout=REQUEST_TIMEOUT_S, source=None):
        """One request; source is the loopback address it comes from (a
        player of its own, as far as the per-address limits go)."""
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=timeout,
                                                source_address=(source, 0) if source else None)
        try:
            connection.request(method, path, body=body)
            response = connection.getresponse()
            return response.status, response, response.read()
        finally:
            connection.close()

    def request(self, method, path, body=None, first=0, source=None):
        deadline = time.monotonic() + RETRY_FOR_S
        attempt = 0
        while True:
            server = self.servers[(first + attempt) % len(self.servers)]
            attempt += 1
            try:
                status, response, data = self.once(server, method, path, body, source=source)
                if status < 500:
                    return status, response, data
                kind = "status %d" % status
            except (OSError, http.client.HTTPException) as error:
                kind = type(error).__name__
            with self.lock:
                self.cut[kind] += 1
            if time.monotonic() > deadline:
                raise AssertionError("%s %s: no answer in %d s" % (method, path, RETRY_FOR_S))
            time.sleep(min(1.0, 0.02 * attempt))

    def submit(self, recording, name, first=0, source=None):
        status, _, data = self.request("POST", "/api/runs?name=" + urllib.parse.quote(name),
                                       recording, first, source)
        return status, json.loads(data)

    def json(self, path, first=0):
        status, _, data = self.request("GET", path, None, first)
        return status, json.loads(data)


def board_of(client, speed, first=0):
    status, board = client.json("/api/scores?speed=%d&limit=100" % speed, first)
    assert status == 200, board
    return board


def comparable(entries):
    """A board's entries as two servers must agree on them: what each
    holds, in order, with a tie's entries (same score and level, ranked by
    the moment each came in) in a fixed order, and a tie cut by the limit
    left out."""
    if len(entries) == 100:
        last = (entries[-1]["score"], entries[-1]["level"])
        entries = [e for e in entries if (e["score"], e["level"]) != last]
    rows = [(-e["score"], -e["level"], e["name"], e["host"]) for e in entries]
    return sorted(rows)


def pg_now_ms(board):
    return int(board.sql("SELECT (extract(epoch FROM now()) * 1000)::bigint")[0][0])


def stand_in(name, body):
    """A program standing in for vorlax-sim for one worker."""
    path = os.path.join(WORK, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)
    return path


def running_with(command):
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if f.read().replace(b"\0", b" ").strip() == command.encode():
                    return True
        except OSError:
            continue
    return False


def replays_of(process):
    """The runs a verifier process has in hand: the recordings it wrote for
    its replays (run-ID-VERIFIER.rec in its work folder) are there until
    each replay ends, before its verdict is stored."""
    return {int(os.path.basename(path).split("-")[1])
            for path in glob.glob(os.path.join(process.tmp, "*", "run-*.rec"))}


def all_threads_stopped(pid):
    """Every thread of the process stands stopped by a signal."""
    states = []
    for stat in glob.glob("/proc/%d/task/*/stat" % pid):
        try:
            with open(stat) as f:
                states.append(f.read().rsplit(")", 1)[1].split()[0])
        except OSError:
            pass  # a thread gone meanwhile
    return bool(states) and all(state in ("T", "t") for state in states)


_names = iter(range(1, 1 << 30))


def fresh(name):
    return "%s_%d" % (name, next(_names))


class Schema(unittest.TestCase):
    """One schema for both engines, made once however many start at once;
    the password shown nowhere."""

    def test_processes_starting_together_make_the_sqlite_schema_once(self):
        board = ScoresCluster(SCORES, SIM, CLUSTER, fresh("schema"), WORK, servers=3,
                              workers=5, worker_args=("--verifiers", "1")).start()
        try:
            versions = board.sql("SELECT version, COUNT(*) FROM schema_migrations GROUP BY "
                                 "version ORDER BY version")
            self.assertEqual([count for _, count in versions], ["1"] * len(versions))
            self.assertGreaterEqual(len(versions), 2)
            columns = collections.defaultdict(set)
            for table, column in board.sql(
                    "SELECT table_name, column_name FROM information_schema.columns "
                    "WHERE table_schema = 'public'"):
                columns[table].add(column)
        finally:
            board.stop()
        # The same migrations on a SQLite file.
        db = os.path.join(tempfile.mkdtemp(dir=WORK), "scores.db")
        server = Server(SCORES, SIM, db, "schema-sqlite", WORK).start()
        server.stop()
        lite = sqlite3.connect(db)
        sqlite_columns = {
            table: {row[1] for row in lite.execute("PRAGMA table_info(%s)" % table)}
            for (table,) in lite.execute("SELECT name FROM sqlite_master WHERE type = 'table' "
                                         "AND name NOT LIKE 'sqlite_%'")}
        self.assertEqual(dict(columns), sqlite_columns)
        self.assertEqual(lite.execute("SELECT COUNT(*) FROM schema_migrations").fetchone()[0],
                         len(versions))

    def test_a_newer_schema_is_refused(self):
        db = CLUSTER.create_database(fresh("newer"))
        CLUSTER.psql("CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, "
                     "applied_ms BIGINT NOT NULL); INSERT INTO schema_migrations VALUES (999, 0)",
                     db.rsplit("/", 1)[1])
        done = subprocess.run([SCORES, "serve", "--db", db, "--listen", "127.0.0.1:0"],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertIn("made by a newer vorlax-scores (schema version 999)", done.stderr)

    def test_the_password_is_never_shown(self):
        password = CLUSTER.password
        shown = []
        # Refused: a wrong password, a database that is not there, a port
        # where nothing listens, a password given as a parameter.
        good = CLUSTER.url()
        commands = {
            "serve": lambda db: ["serve", "--db", db, "--listen", "127.0.0.1:0"],
            "worker": lambda db: ["worker", "--db", db],
            "remove": lambda db: ["remove", "1", "--db", db],
            "remove without an id": lambda db: ["remove", db],
        }
        # (Where nothing listens, each command waits its 10 s for the
        # database to come: one command each.)
        for db, names in ((good.replace(password, password + "-wrong"), list(commands)),
                          (good.rsplit("/", 1)[0] + "/no_such_database", list(commands)),
                          ("postgresql://vorlax:%s@127.0.0.1:1/scores" % password, ["serve"]),
                          ("postgresql://127.0.0.1:1/scores?user=vorlax&password=%s" % password,
                           ["worker"])):
            for name in names:
                done = subprocess.run([SCORES, *commands[name](db)], capture_output=True,
                                      text=True, timeout=120)
                with self.subTest(command=name, db=db.replace(password, "PASSWORD")):
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn("***", done.stderr)
                    shown.append(done.stdout + done.stderr)
        # Running: not in what they print, not in the process list.
        board = ScoresCluster(SCORES, SIM, CLUSTER, fresh("password"), WORK, servers=1,
                              workers=1, worker_args=("--verifiers", "1")).start()
        try:
            self.assertIn(":***@", board.workers[0].first_line)
            for process in board.servers + board.workers:
                with open("/proc/%d/cmdline" % process.pid, "rb") as f:
                    cmdline = f.read().decode(errors="replace")
                self.assertIn("postgresql://vorlax:", cmdline)
                shown.append(cmdline)
            CLUSTER.restart()  # their complaints while it is gone
            client = Client(board.servers)
            status, run = client.submit(make_game(fresh("password-game"), 1500), "Pw")
            self.assertEqual(status, 201)
        finally:
            board.stop()
        for process in board.servers + board.workers:
            with open(process.out) as out:
                shown.append(out.read())
            shown.append(process.errors())
        for text in shown:
            self.assertNotIn(password, text)


class Verifiers(unittest.TestCase):
    """A run in the hands of a worker that dies, stalls or lives an hour
    away is verified once, by the database's clock."""

    def test_a_worker_killed_mid_verification_loses_its_run_to_another(self):
        hang = stand_in("hang-sim", "exec sleep 600.25\n")
        board = ScoresCluster(SCORES, hang, CLUSTER, fresh("killed"), WORK, servers=1,
                              workers=1, worker_args=("--verifiers", "1", "--lease-seconds", "2"))
        board.start()
        rescuer = Worker(SCORES, SIM, board.db, "killed-rescuer", WORK,
                         ("--verifiers", "1", "--lease-seconds", "2"))
        try:
            dying = board.workers[0]
            client = Client(board.servers)
            status, run = client.submit(make_game(fresh("killed-game"), 2000), "Kill")
            self.assertEqual((status, run["state"]), (201, "queued"))
            wait_for("the worker to hold the run", lambda: board.sql(
                "SELECT 1 FROM runs WHERE id = %d AND lease_holder = '%s'"
                % (run["id"], dying.holder)))
            dying.kill9()
            # Its replay went with it, and the run with its lease.
            wait_for("the dead worker's replay to end", lambda: not running_with("sleep 600.25"))
            rescuer.start()
            done = wait_for("the run verified by another", lambda: (lambda r: r if r[
                "state"] != "queued" else None)(client.json("/api/runs/%d" % run["id"])[1]))
            self.assertEqual(done["state"], "verified")
            self.assertEqual(board.sql("SELECT attempts, verdicts, lease_holder FROM runs WHERE "
                                       "id = %d" % run["id"]), [["2", "1", rescuer.holder]])
        finally:
            rescuer.stop()
            board.stop()

    def test_a_stalled_workers_late_verdict_is_dropped(self):
        gate = os.path.join(WORK, fresh("gate"))
        gated = stand_in("gated-sim", 'while [ ! -e %s ]; do sleep 0.05; done\nexec %s "$@"\n'
                         % (gate, SIM))
        board = ScoresCluster(SCORES, gated, CLUSTER, fresh("stalled"), WORK, servers=1,
                              workers=1, worker_args=("--verifiers", "1", "--lease-seconds", "2",
                                           "--replay-seconds", "60"))
        board.start()
        other = Worker(SCORES, SIM, board.db, "stalled-other", WORK,
                       ("--verifiers", "1", "--lease-seconds", "2"))
        stalled = board.workers[0]
        try:
            client = Client(board.servers)
            status, run = client.submit(make_game(fresh("stalled-game"), 2000), "Stall")
            wait_for("the first worker to hold the run", lambda: board.sql(
                "SELECT 1 FROM runs WHERE id = %d AND lease_holder = '%s'"
                % (run["id"], stalled.holder)))
            # Stopped, it renews nothing: its lease ends, the other takes the
            # run and verifies it.
            os.kill(stalled.pid, signal.SIGSTOP)
            other.start()
            wait_for("the other worker's verdict", lambda: board.sql(
                "SELECT 1 FROM runs WHERE id = %d AND verdicts = 1 AND lease_holder = '%s'"
                % (run["id"], other.holder)))
            # It wakes, its replay ends, its verdict is not taken.
            open(gate, "w").close()
            os.kill(stalled.pid, signal.SIGCONT)
            wait_for("the stalled worker to find its lease gone",
                     lambda: "passed to another verifier" in stalled.errors())
            self.assertEqual(board.sql("SELECT state, attempts, verdicts, lease_holder FROM runs "
                                       "WHERE id = %d" % run["id"]),
                             [["verified", "2", "1", other.holder]])
        finally:
            open(gate, "w").close()
            if stalled.running():
                os.kill(stalled.pid, signal.SIGCONT)
            other.stop()
            board.stop()

    def test_workers_an_hour_off_keep_to_the_databases_clock(self):
        # The way the workers are run shifts a program's clock indeed.
        shifted = subprocess.run(["python3", "-c", "import time; print(time.time())"],
                                 capture_output=True, text=True, timeout=60,
                                 env=shifted_clock("+1h"))
        self.assertAlmostEqual(float(shifted.stdout) - time.time(), 3600, delta=60)

        gate = os.path.join(WORK, fresh("clock-gate"))
        gated = stand_in("clock-sim", 'while [ ! -e %s ]; do sleep 0.05; done\nexec %s "$@"\n'
                         % (gate, SIM))
        lease_ms = 30000
        board = ScoresCluster(SCORES, gated, CLUSTER, fresh("clock"), WORK, servers=1, workers=2,
                              server_args=("--submit-rate", "1000000"),
                              worker_args=("--verifiers", "2", "--lease-seconds",
                                           str(lease_ms // 1000), "--replay-seconds", "60"),
                              clock_offsets=("+1h", "-1h")).start()
        try:
            client = Client(board.servers)
            games = in_parallel(lambda i: make_game(fresh("clock-game"), 1500 + 10 * i, i),
                                range(20))
            ids = in_parallel(lambda i: client.submit(games[i], "Clock%d" % i)[1]["id"],
                              range(len(games)), threads=len(games))
            # Each worker holds two runs, its replays waiting at the gate:
            # their leases end a lease from the database's now, not from the
            # workers' own clocks, an hour either way.
            held = wait_for("four runs held", lambda: (lambda rows: rows if len(rows) == 4 else
                                                       None)(board.sql(
                "SELECT lease_holder, lease_until_ms - (extract(epoch FROM now()) * 1000)::bigint"
                " FROM runs WHERE queued = 1 AND lease_holder IS NOT NULL")))
            self.assertEqual({holder for holder, _ in held},
                             {worker.holder for worker in board.workers})
            for holder, left in held:
                self.assertGreater(int(left), 0, holder)
                self.assertLessEqual(int(left), lease_ms, holder)
            # The live rule: the session's start and the submission are the
            # database's times too.
            status, _, data = client.request("POST", "/api/sessions", b"")
            session = json.loads(data)
            live = make_game(fresh("clock-live"), 1500, 7, session=session["id"])
            wait_for("the database's clock to pass the game's time",
                     lambda: pg_now_ms(board) >= session["ms"] + 1500)
            live_id = client.submit(live, "Live")[1]["id"]
            status, _, data = client.request("POST", "/api/sessions", b"")
            fast_session = json.loads(data)
            fast = make_game(fresh("clock-fast"), 20000, 8, session=fast_session["id"])
            fast_id = client.submit(fast, "Fast")[1]["id"]
            open(gate, "w").close()
            wait_for("every run verified", lambda: board.sql(
                "SELECT COUNT(*) FROM runs WHERE queued = 1") == [["0"]])
            self.assertEqual(client.json("/api/runs/%d" % live_id)[1]["board"], "live")
            fast_run = client.json("/api/runs/%d" % fast_id)[1]
            self.assertEqual(fast_run["board"], "offline")
            self.assertTrue(fast_run["offline_reason"].startswith("faster than real time"))
            # No worker took a run another held: one claim a run.
            self.assertEqual(board.sql("SELECT state, attempts, verdicts, COUNT(*) FROM runs "
                                       "GROUP BY 1, 2, 3"),
                             [["verified", "1", "1", str(len(ids) + 2)]])
        finally:
            open(gate, "w").close()
            board.stop()


class Limits(unittest.TestCase):
    """Limits that hold across servers and under a flood."""

    def test_the_rate_limit_holds_across_servers(self):
        board = ScoresCluster(SCORES, SIM, CLUSTER, fresh("rate"), WORK, servers=2, workers=1,
                              server_args=("--submit-rate", "6"),
                              worker_args=("--verifiers", "1")).start()
        try:
            client = Client(board.servers)
            statuses = []
            for i in range(10):
                server = board.servers[i % 2]
                status, response, _ = client.once(server, "POST", "/api/runs?name=Quick",
                                                  b"junk %d" % i)
                statuses.append(status)
                if status == 429:
                    self.assertGreater(int(response.getheader("Retry-After")), 0)
            # A burst of two from this address, whichever server it asks;
            # one more may have come in the time this took (6 a minute).
            self.assertEqual(statuses[:2], [400, 400])
            self.assertLessEqual(len([s for s in statuses if s != 429]), 3, statuses)
            self.assertIn(429, statuses[2:4])
        finally:
            board.stop()

    def test_a_flood_fills_the_queue_not_the_memory(self):
        games = in_parallel(lambda i: make_game(fresh("flood"), 600000 + 7 * i, i), range(1200))
        board = ScoresCluster(SCORES, SIM, CLUSTER, fresh("flood"), WORK, servers=2, workers=0,
                              server_args=("--submit-rate", "1000000")).start()
        try:
            before = [rss_kib(server.pid) for server in board.servers]
            client = Client(board.servers)
            answers = in_parallel(lambda i: client.submit(games[i], "Flood%d" % i, first=i),
                                  range(len(games)), threads=200)
            self.assertEqual({status for status, _ in answers}, {201})
            self.assertEqual({run["state"] for _, run in answers}, {"queued"})
            after = [rss_kib(server.pid) for server in board.servers]
            sent_mib = sum(map(len, games)) / 2 ** 20
            grown_mib = max(a - b for a, b in zip(after, before)) / 1024
            print("\n  %.0f MiB submitted; each server grew by at most %.0f MiB"
                  % (sent_mib, grown_mib), file=sys.stderr)
            self.assertLess(grown_mib, 64)
            self.assertGreater(sent_mib, 128)
            # The queue is deep and no one verifies: the board answers.
            self.assertEqual(board.sql("SELECT COUNT(*) FROM runs WHERE queued = 1"),
                             [[str(len(games))]])
            for speed in range(3):
                self.assertEqual(board_of(client, speed)["offline"], [])
            # Workers come: the queue drains, the boards fill.
            for i in range(2):
                worker = Worker(SCORES, SIM, board.db, "flood-worker-%d" % i, WORK,
                                ("--verifiers", str(max(1, CORES // 4))))
                board.workers.append(worker.start())
            wait_for("the queue to drain", lambda: board.sql(
                "SELECT COUNT(*) FROM runs WHERE queued = 1") == [["0"]], timeout=300)
            self.assertEqual(board.sql("SELECT state, verdicts, COUNT(*) FROM runs GROUP BY 1, 2"),
                             [["verified", "1", str(len(games))]])
            speed = replay_summary(games[0])["speed"]
            self.assertEqual(len(board_of(client, speed)["offline"]), 100)
            # Removed by an administrator from elsewhere: every server's
            # board says so.
            best = board_of(client, speed)["offline"][0]["id"]
            removed = subprocess.run([SCORES, "remove", str(best), "--db", board.db],
                                     capture_output=True, text=True, timeout=60)
            self.assertEqual(removed.returncode, 0, removed.stderr)
            for first in range(2):
                wait_for("the removed run off server %d's board" % first,
                         lambda: best not in [e["id"] for e in
                                              board_of(client, speed, first)["offline"]])
        finally:
            board.stop()


def player_address(index):
    return "127.0.%d.%d" % (1 + index // 250, 1 + index % 250)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))] if ordered else 0


class Submissions:
    """The load: genuine games, tampered ones, malformed ones, the same
    bytes again, and live games played in sessions, shuffled."""

    def __init__(self, genuine, tampered, malformed, again, live):
        lengths = lambda i: 1000 + (i * 7919) % 45000  # noqa: E731
        self.genuine = in_parallel(lambda i: make_game("g%d" % i, lengths(i), i), range(genuine))
        # Long enough for a checkpoint (every 100 ticks) to change.
        bases = in_parallel(lambda i: make_game("b%d" % i, 2000 + lengths(i + 1), i + genuine),
                            range(tampered + malformed))
        self.tampered = in_parallel(lambda i: self.tampered_one(bases[i], i), range(tampered))
        self.malformed = [MALFORMED[i % len(MALFORMED)](bases[tampered + i])
                          for i in range(malformed)]
        # What the simulator itself says of each.
        self.summaries = in_parallel(replay_summary, self.genuine)
        kinds = collections.Counter(s["verdict"] for s in in_parallel(replay_summary,
                                                                      self.malformed))
        assert kinds == {"refused": malformed}, kinds
        self.tasks = ([("genuine", i) for i in range(genuine)] +
                      [("tampered", i) for i in range(tampered)] +
                      [("malformed", i) for i in range(malformed)] +
                      [("again", i * 7 % genuine) for i in range(again)] +
                      [("live", i) for i in range(live)])
        random.Random(24).shuffle(self.tasks)
        self.live = {}  # index -> its recording, once played

    @staticmethod
    def tampered_one(base, i):
        changed = tamper(base, i)
        if replay_summary(changed)["verdict"] != "differs":
            changed = tamper(base, 0)  # a key that changed nothing: a hash, then
        assert replay_summary(changed)["verdict"] == "differs"
        return changed

    def name(self, kind, index):
        return "%s%d" % ({"again": "genuine"}.get(kind, kind)[:1], index)

    def recording(self, kind, index):
        return {"genuine": self.genuine, "again": self.genuine, "tampered": self.tampered,
                "malformed": self.malformed, "live": self.live}[kind][index]

    def distinct(self):
        """Every recording once, with the name it was first submitted with."""
        kept = {}
        for kind, index in self.tasks:
            kept.setdefault(hashlib.sha256(self.recording(kind, index)).hexdigest(),
                            (kind, index))
        return kept


class Load:
    """200 clients submitting, a few more asking for the board, and faults
    on cue as the submissions go by."""

    def __init__(self, board, submissions, clients=200, board_readers=8, faults=()):
        self.board = board
        self.submissions = submissions
        self.client = Client(board.servers)
        self.clients = clients
        self.board_readers = board_readers
        self.faults = sorted(faults)  # (after this many answers, what to do)
        self.answers = {}  # task number -> (status, answer)
        self.sent_ms = {}  # task number -> when it was first sent (this machine's clock)
        self.submit_ms, self.board_ms = [], []
        self.board_statuses = collections.Counter()
        self.done = 0
        self.lock = threading.Lock()
        self.finished = threading.Event()

    def play_live(self, index, first):
        """A short game played in a session of the servers' as a client
        would (each player on an address of its own): the session asked for
        at New, the game as long as it lasts."""
        status, _, data = self.client.request("POST", "/api/sessions", b"", first,
                                              source=player_address(index))
        assert status == 201, data
        session = json.loads(data)
        until = 1500 + 100 * (index % 10)
        recording = make_game(fresh("live"), until, index + 50000, session=session["id"])
        # The same machine's clock as the database's: the game's time passes.
        wait_for("the game's time to pass", lambda: time.time() * 1000 > session["ms"] + until)
        with self.lock:
            self.submissions.live[index] = recording
        return recording

    def submit_all(self, number):
        tasks = queue.Queue()
        for task in enumerate(self.submissions.tasks):
            tasks.put(task)

        def client():
            while True:
                try:
                    number_, (kind, index) = tasks.get_nowait()
                except queue.Empty:
                    return
                recording = (self.play_live(index, number_) if kind == "live"
                             else self.submissions.recording(kind, index))
                sent_ms = time.time() * 1000
                started = time.monotonic()
                answer = self.client.submit(recording, self.submissions.name(kind, index),
                                            first=number_)
                took = (time.monotonic() - started) * 1000
                with self.lock:
                    self.answers[number_] = answer
                    self.sent_ms[number_] = sent_ms
                    self.submit_ms.append(took)
                    self.done += 1

        threads = [threading.Thread(target=client) for _ in range(number)]
        for thread in threads:
            thread.start()
        return threads

    def read_boards(self):
        rng = random.Random(threading.get_ident())
        while not self.finished.is_set():
            started = time.monotonic()
            status, _, _ = self.client.request(
                "GET", "/api/scores?speed=%d&limit=%d" % (rng.randrange(3), rng.choice((10, 100))),
                first=rng.randrange(len(self.board.servers)))
            with self.lock:
                self.board_ms.append((time.monotonic() - started) * 1000)
                self.board_statuses[status] += 1

    def run(self):
        readers = [threading.Thread(target=self.read_boards) for _ in range(self.board_readers)]
        for reader in readers:
            reader.start()
        started = time.monotonic()
        try:
            submitters = self.submit_all(self.clients)
            for after, fault in self.faults:
                wait_for("%d answers" % after, lambda: self.done >= after, timeout=600)
                fault()
            for thread in submitters:
                thread.join(timeout=900)
            self.seconds = time.monotonic() - started
        finally:
            self.finished.set()
            for reader in readers:
                reader.join(timeout=120)
        return self


def sqlite_board(submissions, sessions, servers_args=()):
    """What a single SQLite server makes of the same submissions: its
    runs and its boards."""
    db = os.path.join(tempfile.mkdtemp(dir=WORK), "scores.db")
    server = Server(SCORES, SIM, db, fresh("sqlite"), WORK,
                    ("--submit-rate", "1000000", "--verifiers", str(CORES), *servers_args))
    server.start()
    try:
        # The sessions the live games were played in, as the servers on the
        # database gave them.
        lite = sqlite3.connect(db)
        lite.executemany("INSERT INTO sessions (id, created_ms, address) VALUES (?, ?, ?)",
                         sessions)
        lite.commit()
        client = Client([server])
        in_parallel(lambda task: client.submit(submissions.recording(*task),
                                               submissions.name(*task)),
                    submissions.tasks, threads=64)
        wait_for("the SQLite server's queue to drain", lambda: lite.execute(
            "SELECT COUNT(*) FROM runs WHERE queued = 1").fetchone()[0] == 0, timeout=600)
        runs = {row[0]: tuple(row[1:]) for row in lite.execute(
            "SELECT sha256, state, score, level, speed, board FROM runs")}
        boards = {speed: board_of(client, speed) for speed in range(3)}
        return runs, boards
    finally:
        server.stop()


class Scale(unittest.TestCase):
    """5,000 submissions on 2 servers and 4 workers (two of them an hour
    off, one either way) while a worker and a server are killed with -9 and
    PostgreSQL is restarted: every genuine run verified and ranked once,
    every tampered one diverged, every malformed one refused, and the
    boards those of a single SQLite server given the same submissions."""

    def test_5000_submissions_through_faults_rank_as_one_sqlite_server_does(self):
        submissions = Submissions(genuine=2900, tampered=1100, malformed=700, again=260, live=40)
        self.assertEqual(len(submissions.tasks), 5000)
        board = ScoresCluster(SCORES, SIM, CLUSTER, fresh("scale"), WORK, servers=2, workers=4,
                              server_args=("--submit-rate", "1000000"),
                              worker_args=("--verifiers", str(max(2, CORES // 5)),
                                           "--lease-seconds", "5"),
                              clock_offsets=(None, None, "+1h", "-1h")).start()
        killed = {}

        def kill_a_worker():
            worker = board.workers[0]

            def replaying():
                # Caught still mid-replay: the runs its replays are of are
                # runs whose verdicts it will never store. Read once every
                # thread has stopped (a signal stops each thread a moment
                # apart, and one still running may store a verdict).
                os.kill(worker.pid, signal.SIGSTOP)
                wait_for("the worker stopped", lambda: all_threads_stopped(worker.pid))
                runs = replays_of(worker)
                if not runs:
                    os.kill(worker.pid, signal.SIGCONT)
                return runs

            killed["held"] = wait_for("the worker mid-verification", replaying)
            worker.kill9()
            worker.start()

        def kill_a_server():
            before = sum(load.client.cut.values())
            board.servers[0].kill9()
            wait_for("the clients to find it gone",
                     lambda: sum(load.client.cut.values()) > before)
            killed["cut"] = sum(load.client.cut.values()) - before
            board.servers[0].start()

        def restart_postgres():
            CLUSTER.restart("immediate")

        load = Load(board, submissions, faults=((800, kill_a_worker), (1800, kill_a_server),
                                                (3000, restart_postgres)))
        try:
            load.run()
            wait_for("the queue to drain", lambda: board.sql(
                "SELECT COUNT(*) FROM runs WHERE queued = 1") == [["0"]], timeout=300)
            rows = board.sql("SELECT id, sha256, state, score, level, speed, board, attempts, "
                             "verdicts FROM runs")
            sessions = [tuple(row) for row in board.sql("SELECT id, created_ms, address FROM "
                                                        "sessions")]
            boards = {speed: board_of(load.client, speed) for speed in range(3)}
        finally:
            board.stop()
        print("\n  %d submissions in %.1f s; submission p50 %.0f ms, p99 %.0f ms; board p50 "
              "%.1f ms, p99 %.1f ms (%d reads); cut or busy: %s; attempts: %s" % (
                  len(load.answers), load.seconds, percentile(load.submit_ms, 0.5),
                  percentile(load.submit_ms, 0.99), percentile(load.board_ms, 0.5),
                  percentile(load.board_ms, 0.99), len(load.board_ms), dict(load.client.cut),
                  dict(collections.Counter(row[7] for row in rows))), file=sys.stderr)

        said = collections.Counter()
        for process in board.servers + board.workers:
            for line in process.errors().splitlines():
                said[line.split(" run ")[0][:160]] += 1
        print("  the servers and workers said: %s" % dict(said.most_common(12)), file=sys.stderr)

        # Every submission answered, for what it is.
        self.assertEqual(len(load.answers), 5000)
        self.assertNotIn("status 500", load.client.cut)
        self.assertGreater(killed["cut"], 0)  # the server went mid-request
        self.assertEqual(set(load.board_statuses), {200})
        by_sha = {row[1]: row for row in rows}
        distinct = submissions.distinct()
        # Nothing lost, nothing twice: one run for each recording.
        self.assertEqual(len(rows), len(distinct))
        self.assertEqual(set(by_sha), set(distinct))
        self.assertEqual({row[8] for row in rows}, {"1"})  # one verdict each
        for number, (kind, index) in enumerate(submissions.tasks):
            status, answer = load.answers[number]
            row = by_sha[hashlib.sha256(submissions.recording(kind, index)).hexdigest()]
            run_id = answer["id"]
            with self.subTest(kind=kind, index=index):
                self.assertEqual(str(run_id), row[0])
                if kind == "malformed":
                    # (200: asked again, the first answer lost with a
                    # server, before the verdict came.)
                    self.assertIn(status, (400, 201, 200))
                    self.assertEqual(row[2], "refused")
                elif kind == "tampered":
                    self.assertIn(status, (200, 201))
                    self.assertEqual(row[2], "diverged")
                else:
                    self.assertIn(status, (200, 201))
                    self.assertEqual(row[2], "verified")
                    self.assertEqual(row[6], "live" if kind == "live" else "offline")
                    if kind != "live":
                        summary = submissions.summaries[index]
                        self.assertEqual((row[3], row[4]),
                                         (str(summary["score"]), str(summary["level"])))
        # What the killed worker was replaying was verified by another.
        for run_id in killed["held"]:
            row = next(r for r in rows if r[0] == str(run_id))
            self.assertGreaterEqual(int(row[7]), 2, row)

        # One SQLite server, the same submissions: the same verdicts, the
        # same boards.
        lite_runs, lite_boards = sqlite_board(submissions, sessions)
        pg_runs = {row[1]: tuple(None if v == "" else v for v in row[2:7]) for row in rows}
        lite_runs = {sha: tuple(None if v is None else str(v) for v in values)
                     for sha, values in lite_runs.items()}
        self.assertEqual(pg_runs, lite_runs)
        for speed in range(3):
            for part in ("live", "offline"):
                self.assertEqual(comparable(boards[speed][part]),
                                 comparable(lite_boards[speed][part]), (speed, part))
        self.assertTrue(boards[1]["live"])


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    global SCORES, SIM, WORK, CLUSTER
    parser = argparse.ArgumentParser()
    parser.add_argument("--scores", required=True)
    parser.add_argument("--sim", required=True)
    options, rest = parser.parse_known_args()
    SCORES, SIM = os.path.abspath(options.scores), os.path.abspath(options.sim)
    WORK = tempfile.mkdtemp(prefix="vorlax-cluster-test-")
    os.chmod(WORK, 0o755)
    CLUSTER = PostgresCluster()
    try:
        CLUSTER.start()
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        CLUSTER.remove()
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
