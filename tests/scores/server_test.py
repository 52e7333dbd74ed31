#!/usr/bin/env python3
"""vorlax-scores against itself: the real server on the loopback address, a
real SQLite file, genuine games made by vorlax-sim's autopilot, and the bad
input a public server meets. Every wait is for a state (a verdict, a board,
a clock), bounded in time; every loop is bounded in count.

    server_test.py --scores build/bin/vorlax-scores --sim build/bin/vorlax-sim
"""
import argparse
import email.utils
import http.client
import json
import os
import resource
import selectors
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

SCORES = SIM = None
HERE = os.path.dirname(os.path.abspath(__file__))
WORK = None
GAMES = {}  # name -> (path, the simulator's own summary)

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from state_wait import STATE_WAIT_S, wait_for  # noqa: E402,F401


def run_sim(*args):
    return subprocess.run([SIM, *args], capture_output=True, text=True, timeout=120)


def make_game(name, until_ms):
    """A genuine autopilot game of until_ms, and what the replay says of it."""
    path = os.path.join(WORK, name + ".rec")
    made = run_sim("--autopilot", "--until", str(until_ms), "--record", path)
    assert made.returncode == 0, made.stderr
    replay = run_sim("--replay", path, "--summary", "json")
    assert replay.returncode == 0, replay.stdout + replay.stderr
    GAMES[name] = (path, json.loads(replay.stdout), made.stdout)
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def session_game(session_id, until_ms, at_ms=0):
    """A genuine autopilot game of until_ms whose client noted the server's
    session at at_ms (the simulator's script event "session ID"), as the
    page and the desktop program write it."""
    script = os.path.join(WORK, "session-%s.txt" % session_id)
    path = os.path.join(WORK, "session-%s.rec" % session_id)
    with open(script, "w") as f:
        f.write("%d session %s\n" % (at_ms, session_id))
    made = run_sim("--autopilot", "--until", str(until_ms), "--script", script, "--record", path)
    assert made.returncode == 0, made.stderr
    return read(path)


class Server:
    """vorlax-scores serve on 127.0.0.1, a port of its own, a file of its own."""

    def __init__(self, db, *args, sim=None):
        self.db = db
        self.args = list(args)
        self.sim = sim or SIM
        self.proc = None
        self.port = None

    def start(self):
        # Its work folder goes in ours: one a killed server leaves is
        # removed with it.
        env = dict(os.environ, TMPDIR=WORK)
        with open(self.db + ".log", "ab") as log:
            self.proc = subprocess.Popen(
                [SCORES, "serve", "--db", self.db, "--listen", "127.0.0.1:0", "--sim", self.sim,
                 *self.args], stdout=subprocess.PIPE, stderr=log, env=env)
        selector = selectors.DefaultSelector()
        selector.register(self.proc.stdout, selectors.EVENT_READ)
        if not selector.select(timeout=30):
            raise AssertionError("the server did not say where it listens")
        line = self.proc.stdout.readline().decode()
        if not line.startswith("listening on "):
            raise AssertionError("the server said %r" % line)
        self.port = int(line.rsplit(":", 1)[1])
        return self

    def stop(self):
        """SIGTERM, and the server ends cleanly (a fault on the way out, or a
        sanitizer's report, is a failed exit)."""
        status = 0
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            status = self.proc.wait(timeout=60)
        self.closed()
        assert status == 0, "the server ended with %d (see %s.log)" % (status, self.db)

    def kill9(self):
        os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait(timeout=30)
        self.closed()

    def closed(self):
        if self.proc:
            self.proc.stdout.close()
        self.proc = None

    def request(self, method, path, body=None, timeout=30):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.request(method, path, body=body)
            response = connection.getresponse()
            data = response.read()
            return response.status, response, data
        finally:
            connection.close()

    def json(self, method, path, body=None):
        status, _, data = self.request(method, path, body)
        return status, json.loads(data)

    def submit(self, recording, name="Ann"):
        return self.json("POST", "/api/runs?name=" + urllib.parse.quote(name), recording)

    def session(self):
        status, session = self.json("POST", "/api/sessions", b"")
        assert status == 201, session
        return session

    def verdict(self, run_id):
        def done():
            status, run = self.json("GET", "/api/runs/%d" % run_id)
            return run if status == 200 and run["state"] != "queued" else None
        return wait_for("the verdict of run %d" % run_id, done)

    def board(self, speed=1, limit=100):
        status, board = self.json("GET", "/api/scores?speed=%d&limit=%d" % (speed, limit))
        assert status == 200, board
        return board

    def ranked_ids(self):
        ids = set()
        for speed in range(3):
            board = self.board(speed)
            ids |= {entry["id"] for entry in board["live"] + board["offline"]}
        return ids

    def clock_ms(self):
        """The server's clock to the second before (its Date header)."""
        _, response, _ = self.request("GET", "/api/scores")
        return email.utils.parsedate_to_datetime(response.getheader("Date")).timestamp() * 1000

    def answering(self):
        status, _, _ = self.request("GET", "/api/scores")
        return status == 200

    def rss_kib(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0


def new_db(name):
    return os.path.join(tempfile.mkdtemp(dir=WORK), name + ".db")


class Verification(unittest.TestCase):
    """What gets ranked: the replay's score, never the client's; live only
    when the server's clock saw the game's time pass."""

    @classmethod
    def setUpClass(cls):
        cls.server = Server(new_db("verification")).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def test_a_ten_minute_game_posts_exactly_the_simulators_score(self):
        path, summary, printed = GAMES["ten-minutes"]
        status, run = self.server.submit(read(path), "Ten")
        self.assertIn(status, (200, 201), run)
        run = self.server.verdict(run["id"])
        self.assertEqual(run["state"], "verified", run)
        # The autopilot's own closing line says the score too.
        self.assertIn("score %d," % run["score"], printed)
        for key in ("score", "level", "ticks", "ms", "speeds", "host", "over"):
            self.assertEqual(run[key], summary[key], key)
        self.assertEqual(run["board"], "offline")
        self.assertEqual(run["offline_reason"], "played without a session")
        board = self.server.board(summary["speed"])
        self.assertIn(run["id"], [entry["id"] for entry in board["offline"]])
        status, _, data = self.server.request("GET", run["recording"])
        self.assertEqual((status, data), (200, read(path)))

    def test_tampered_recordings_diverge_and_rank_nowhere(self):
        original = read(GAMES["ten-minutes"][0])
        lines = original.split(b"\n")

        def move_one_key():
            for i in range(20, len(lines) - 1):
                fields = lines[i].split(b" ")
                if len(fields) == 4 and fields[2] == b"keydown":
                    tick = int(fields[0])
                    if int(lines[i - 1].split(b" ")[0]) < tick < int(lines[i + 1].split(b" ")[0]) - 1:
                        moved = list(lines)
                        moved[i] = b" ".join([str(tick + 1).encode()] + fields[1:])
                        return b"\n".join(moved)
            raise AssertionError("no key to move")

        def change_one_hash():
            changed = list(lines)
            i = next(i for i, line in enumerate(lines) if b" check " in line)
            fields = changed[i].split(b" ")
            fields[2] = (b"0" if fields[2][:1] != b"0" else b"1") + fields[2][1:]
            changed[i] = b" ".join(fields)
            return b"\n".join(changed)

        def change_the_speed():
            return original.replace(b"\nspeed 1\n", b"\nspeed 2\n", 1)

        for name, tamper in (("one key moved", move_one_key), ("one hash changed", change_one_hash),
                             ("the header's speed changed", change_the_speed)):
            with self.subTest(name):
                status, run = self.server.submit(tamper(), "Eve")
                self.assertIn(status, (200, 201), run)
                run = self.server.verdict(run["id"])
                self.assertEqual(run["state"], "diverged", run)
                self.assertGreater(run["differs"]["tick"], 0)
                self.assertIsNone(run["board"])
                self.assertIsNone(run["score"])
                self.assertNotIn(run["id"], self.server.ranked_ids())

    def test_a_malformed_recording_is_refused_with_the_readers_line(self):
        status, answer = self.server.submit(b"vorlax-recording 2\nprogram Vorlax 2.0\n", "Mal")
        self.assertEqual(status, 400, answer)
        self.assertGreater(answer["error"]["line"], 0)
        self.assertTrue(answer["error"]["reason"])
        status, run = self.server.json("GET", "/api/runs/%d" % answer["id"])
        self.assertEqual((status, run["state"]), (200, "refused"))
        self.assertEqual(run["error"]["line"], answer["error"]["line"])
        self.assertNotIn(answer["id"], self.server.ranked_ids())

    def test_the_same_file_twice_is_one_run(self):
        recording = read(GAMES["short-1"][0])
        first_status, first = self.server.submit(recording, "First")
        second_status, second = self.server.submit(recording, "Second")
        self.assertEqual((first_status, second_status), (201, 200))
        self.assertEqual(first["id"], second["id"])
        self.assertEqual(self.server.verdict(first["id"])["name"], "First")
        entries = [e for e in self.server.board(GAMES["short-1"][1]["speed"])["offline"]
                   if e["id"] == first["id"]]
        self.assertEqual(len(entries), 1)

    def test_a_session_ranks_live_only_once_and_only_at_real_time(self):
        ten_summary = GAMES["ten-minutes"][1]
        live_ms = GAMES["live"][1]["ms"]

        # Ten minutes of play submitted a moment after its session began.
        session = self.server.session()
        status, run = self.server.submit(session_game(session["id"], 600000), "Fast")
        run = self.server.verdict(run["id"])
        self.assertEqual((run["state"], run["board"]), ("verified", "offline"), run)
        self.assertTrue(run["offline_reason"].startswith("faster than real time"), run)
        self.assertEqual(run["score"], ten_summary["score"])
        self.assertIn(run["id"], [e["id"] for e in self.server.board()["offline"]])

        # A game whose session was noted a moment before its end: the whole
        # game is timed, not what follows the session line.
        session = self.server.session()
        late = session_game(session["id"], live_ms, at_ms=live_ms - 100)
        status, run = self.server.submit(late, "Late")
        run = self.server.verdict(run["id"])
        self.assertEqual((run["state"], run["board"]), ("verified", "offline"), run)
        self.assertTrue(run["offline_reason"].startswith("faster than real time"), run)

        # A short game submitted once the server's clock saw its time pass.
        session = self.server.session()
        recording = session_game(session["id"], live_ms)
        wait_for("the server's clock to pass the game's time",
                 lambda: self.server.clock_ms() >= session["ms"] + live_ms)
        status, run = self.server.submit(recording, "Live")
        run = self.server.verdict(run["id"])
        self.assertEqual((run["state"], run["board"]), ("verified", "live"), run)
        self.assertIn(run["id"], [e["id"] for e in self.server.board()["live"]])

        # Another game in the same session is offline.
        status, again = self.server.submit(session_game(session["id"], live_ms + 500), "Again")
        again = self.server.verdict(again["id"])
        self.assertEqual(again["board"], "offline")
        self.assertIn("already ranked run %d" % run["id"], again["offline_reason"])

        # A session this server never gave.
        status, forged = self.server.submit(session_game("madeUpByTheClient", live_ms), "Forged")
        forged = self.server.verdict(forged["id"])
        self.assertEqual(forged["board"], "offline")
        self.assertIn("not given by this server", forged["offline_reason"])


class Durability(unittest.TestCase):
    """The board survives a restart and a kill -9: a run is absent, or there
    and verified, never half."""

    def test_restart_keeps_the_board(self):
        db = new_db("restart")
        server = Server(db).start()
        try:
            status, run = server.submit(read(GAMES["short-1"][0]))
            server.verdict(run["id"])
            before = server.board(GAMES["short-1"][1]["speed"])
            server.stop()
            server.start()
            self.assertEqual(server.board(GAMES["short-1"][1]["speed"]), before)
        finally:
            server.stop()

    def test_runs_queued_when_killed_are_verified_on_the_next_start(self):
        db = new_db("queued")
        # A verifier that cannot start leaves every run queued.
        server = Server(db, sim=os.path.join(WORK, "no-such-sim")).start()
        try:
            status, run = server.submit(read(GAMES["short-2"][0]))
            self.assertEqual((status, run["state"]), (201, "queued"))
            server.kill9()
            server.sim = SIM
            server.start()
            self.assertEqual(server.verdict(run["id"])["state"], "verified")
        finally:
            server.stop()

    def test_kill_9_mid_submission_leaves_no_half_run(self):
        db = new_db("kill")
        server = Server(db).start()
        recording = read(GAMES["ten-minutes"][0])
        try:
            # Killed while the body is on its way, then just after it was
            # sent whole, before the answer was read.
            for cut in (len(recording) // 2, len(recording)):
                sock = socket.create_connection(("127.0.0.1", server.port), timeout=30)
                sock.sendall(b"POST /api/runs?name=Cut HTTP/1.1\r\nHost: x\r\n"
                             b"Content-Length: %d\r\n\r\n" % len(recording) + recording[:cut])
                server.kill9()
                sock.close()
                server.start()
                runs = sqlite3.connect(db).execute(
                    "SELECT r.id, r.bytes, length(b.bytes) FROM runs r "
                    "LEFT JOIN recordings b ON b.run_id = r.id").fetchall()
                for run_id, size, stored in runs:
                    self.assertEqual((size, stored), (len(recording), len(recording)))
                    run = server.verdict(run_id)
                    self.assertEqual(run["state"], "verified")
                    status, _, data = server.request("GET", run["recording"])
                    self.assertEqual(data, recording)
                if cut < len(recording):
                    self.assertEqual(runs, [])
            check = sqlite3.connect(db).execute("PRAGMA integrity_check").fetchone()
            self.assertEqual(check, ("ok",))
        finally:
            server.stop()


class BadInput(unittest.TestCase):
    """Each with its status code, and the server still answering after it."""

    @classmethod
    def setUpClass(cls):
        cls.web = tempfile.mkdtemp(dir=WORK)
        with open(os.path.join(cls.web, "vorlax.html"), "w") as f:
            f.write("<!DOCTYPE html><title>the game</title>\n")
        cls.secret = os.path.join(WORK, "secret.txt")
        with open(cls.secret, "w") as f:
            f.write("not to be served\n")
        cls.server = Server(new_db("bad-input"), "--request-timeout", "1000",
                            "--max-uploads", "4", "--web", cls.web).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def tearDown(self):
        self.assertTrue(self.server.answering())

    def raw(self, head, body_source=None, byte_pause=None):
        """Sends head, then whatever body_source yields, until the server
        answers; gives the status and the seconds it took."""
        sock = socket.create_connection(("127.0.0.1", self.server.port), timeout=60)
        started = time.monotonic()
        try:
            sock.sendall(head)
            sock.setblocking(False)
            received = b""
            chunks = iter(body_source or ())
            pending = b""
            while b"\r\n" not in received:
                if time.monotonic() - started > 60:
                    raise AssertionError("no answer")
                readable = selectors.DefaultSelector()
                readable.register(sock, selectors.EVENT_READ)
                if readable.select(timeout=byte_pause or 0):
                    data = sock.recv(65536)
                    if not data:
                        break
                    received += data
                    continue
                if not pending:
                    pending = next(chunks, b"")
                if not pending:
                    readable.select(timeout=1)
                    continue
                try:
                    pending = pending[sock.send(pending):]
                except BlockingIOError:
                    writable = selectors.DefaultSelector()
                    writable.register(sock, selectors.EVENT_READ | selectors.EVENT_WRITE)
                    writable.select(timeout=1)
                except (BrokenPipeError, ConnectionResetError):
                    pending = b""
            status = int(received.split(b" ")[1]) if received else None
            return status, time.monotonic() - started
        finally:
            sock.close()

    def test_a_100_mb_body_is_413(self):
        size = 100 * 1024 * 1024
        block = b"0 check " * 8192
        status, _ = self.raw(b"POST /api/runs?name=Big HTTP/1.1\r\nHost: x\r\n"
                             b"Content-Length: %d\r\n\r\n" % size,
                             (block for _ in range(size // len(block))))
        self.assertEqual(status, 413)

    def test_a_body_that_never_ends_is_413(self):
        chunk = b"10000\r\n" + b"x" * 0x10000 + b"\r\n"
        status, _ = self.raw(b"POST /api/runs?name=Endless HTTP/1.1\r\nHost: x\r\n"
                             b"Transfer-Encoding: chunked\r\n\r\n",
                             (chunk for _ in range(100000)))
        self.assertEqual(status, 413)

    def test_uploads_past_the_limit_at_once_are_503(self):
        head = (b"POST /api/runs?name=Slow HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n"
                b"Expect: 100-continue\r\n\r\n")
        held = []
        try:
            for _ in range(4):
                sock = socket.create_connection(("127.0.0.1", self.server.port), timeout=30)
                sock.sendall(head)
                # Told to go on: its upload is under way.
                self.assertTrue(sock.recv(4096).startswith(b"HTTP/1.1 100 Continue"))
                sock.sendall(b"vorlax-recording 2\n")
                held.append(sock)
            status, _ = self.raw(head)
            self.assertEqual(status, 503)
        finally:
            for sock in held:
                sock.close()
        # Once they are gone, uploads are taken again.
        wait_for("the uploads' slots to come free",
                 lambda: self.raw(head)[0] != 503)

    def test_one_byte_a_second_is_408(self):
        request = b"GET /api/scores HTTP/1.1\r\nHost: x\r\n\r\n"
        status, took = self.raw(b"", (request[i:i + 1] for i in range(len(request))),
                                byte_pause=1.0)
        self.assertEqual(status, 408)
        self.assertLess(took, 10)

    def test_2000_connections_at_once(self):
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, 8192)), hard))
        socks = []
        try:
            for _ in range(2000):
                socks.append(socket.create_connection(("127.0.0.1", self.server.port), timeout=30))
            wait_for("2,000 connections open on the server",
                     lambda: self.count_connections() >= 2000)
            print("\n  server memory with 2,000 connections open: %d KiB" % self.server.rss_kib(),
                  file=sys.stderr)
            for sock in socks:
                sock.sendall(b"GET /api/scores HTTP/1.1\r\nHost: x\r\n\r\n")
            statuses = []
            for sock in socks:
                data = b""
                while b"\r\n" not in data:
                    more = sock.recv(4096)
                    if not more:
                        break
                    data += more
                statuses.append(int(data.split(b" ")[1]))
            self.assertEqual(statuses, [200] * 2000)
        finally:
            for sock in socks:
                sock.close()

    def count_connections(self):
        pid = self.server.proc.pid
        return sum(1 for fd in os.listdir("/proc/%d/fd" % pid)
                   if os.readlink("/proc/%d/fd/%s" % (pid, fd)).startswith("socket:"))

    def test_names(self):
        bad = ["", "a" * 21, "\u00e9" * 21, "bell\x07", "new\nline", "tab\tbed", "\x1b[31mred",
               "nul\x00", "del\x7f", "\u202eright-to-left", "zero\u200bwidth", " lead", "trail ",
               "\udcff"]
        for name in bad:
            with self.subTest(repr(name)):
                encoded = urllib.parse.quote(name, errors="surrogateescape")
                status, answer = self.server.json("POST", "/api/runs?name=" + encoded, b"x")
                self.assertEqual(status, 400, answer)
        status, answer = self.server.json("POST", "/api/runs", b"x")
        self.assertEqual(status, 400)
        status, answer = self.server.json("POST", "/api/runs?name=%zz", b"x")
        self.assertEqual(status, 400)

        # Names that are text, whatever they look like: stored as given,
        # shown escaped.
        good = {"short-1": "';DROP TABLE runs;--", "short-2": "<script>x()</script>",
                "short-3": "\u00c5sa & \"Bo\" <b>"}
        for game, name in good.items():
            status, run = self.server.submit(read(GAMES[game][0]), name)
            self.assertIn(status, (200, 201), run)
            self.assertEqual(self.server.verdict(run["id"])["name"], name)
        status, response, page = self.server.request("GET", "/")
        page = page.decode()
        self.assertEqual(status, 200)
        self.assertIn("script-src", response.getheader("Content-Security-Policy") + " script-src")
        self.assertIn("&#39;;DROP TABLE runs;--", page)
        self.assertIn("&lt;script&gt;x()&lt;/script&gt;", page)
        self.assertIn("\u00c5sa &amp; &quot;Bo&quot; &lt;b&gt;", page)
        self.assertNotIn("<script>", page)
        self.assertNotIn("<b>", page)
        self.assertIn('href="/vorlax.html?replay=/api/runs/', page)

    def test_ids_and_paths_that_name_nothing(self):
        for path in ("/api/runs/../../etc/passwd", "/api/runs/..%2f..%2fetc%2fpasswd",
                     "/api/runs/1%00", "/api/runs/%00", "/api/runs/0", "/api/runs/-1",
                     "/api/runs/1.0", "/api/runs/99999999999999999999", "/api/runs/1/../1",
                     "/api/runs/1/recording/..", "/api/runs/1%2frecording", "/api/nothing"):
            with self.subTest(path):
                status, _, data = self.server.request("GET", path)
                self.assertEqual(status, 404)
                self.assertIn("error", json.loads(data))
        secret = os.path.relpath(self.secret, self.web)
        for path, want in (("/" + secret, 404), ("/%2e%2e/" + os.path.basename(self.secret), 404),
                           ("/vorlax.html%00.png", 400), ("/vorlax.html/..", 404),
                           ("/./vorlax.html", 404), ("//etc/passwd", 404),
                           ("/vorlax.html", 200)):
            with self.subTest(path):
                status, _, data = self.server.request("GET", path)
                self.assertEqual(status, want, data)
                self.assertNotIn(b"not to be served", data)

    def test_requests_the_api_does_not_take(self):
        for method, path, want in (("GET", "/api/runs", 405), ("DELETE", "/api/runs/1", 405),
                                   ("GET", "/api/sessions", 405), ("POST", "/api/scores", 405),
                                   ("GET", "/api/scores?speed=3", 400),
                                   ("GET", "/api/scores?limit=0", 400),
                                   ("GET", "/api/scores?limit=101", 400),
                                   ("POST", "/api/sessions", 201)):
            with self.subTest(method + " " + path):
                status, _, _ = self.server.request(method, path, b"" if method == "POST" else None)
                self.assertEqual(status, want)
        status, _ = self.raw(b"GET /api/scores HTTP/1.1\r\nHost: x\r\nX: " + b"y" * 20000 +
                             b"\r\n\r\n")
        self.assertEqual(status, 431)
        status, _ = self.raw(b"NOT HTTP AT ALL\r\n\r\n")
        self.assertEqual(status, 400)
        status, _ = self.raw(b"POST /api/sessions HTTP/1.1\r\nHost: x\r\nContent-Length: 5000"
                             b"\r\n\r\n")
        self.assertEqual(status, 413)


class Limits(unittest.TestCase):
    """Submissions from one address, and replays that go wrong: a hostile
    recording takes down nothing but its own replay."""

    def test_too_many_submissions_from_one_address_is_429(self):
        server = Server(new_db("rate"), "--submit-rate", "6").start()
        try:
            statuses = []
            for _ in range(10):
                status, response, _ = server.request("POST", "/api/runs?name=Quick", b"junk")
                statuses.append(status)
                if status == 429:
                    self.assertGreater(int(response.getheader("Retry-After")), 0)
            self.assertEqual(statuses[:2], [400, 400])
            self.assertIn(429, statuses)
            self.assertTrue(server.answering())
        finally:
            server.stop()

    def test_hostile_replays_are_refused_and_the_server_goes_on(self):
        stand_in = os.path.join(tempfile.mkdtemp(dir=WORK), "hostile_replay.py")
        shutil.copy(os.path.join(HERE, "hostile_replay.py"), stand_in)
        with open(os.path.join(os.path.dirname(stand_in), "real-sim"), "w") as f:
            f.write(SIM)
        server = Server(new_db("hostile"), "--replay-seconds", "2", "--replay-memory", "256",
                        sim=stand_in).start()
        base = read(GAMES["short-1"][0])
        try:
            for mode, reason in (("loop", "time limit"), ("eat-memory", "signal"),
                                 ("flood", "output limit"), ("hang", "time limit"),
                                 ("crash", "signal 11"), ("descendant", "planted")):
                with self.subTest(mode):
                    started = time.monotonic()
                    status, run = server.submit(base + b"hostile " + mode.encode() + b"\n")
                    self.assertIn(status, (201, 400), run)
                    run = server.verdict(run["id"])
                    self.assertEqual(run["state"], "refused", run)
                    self.assertIn(reason, run["error"]["reason"])
                    self.assertLess(time.monotonic() - started, 15)
                    self.assertTrue(server.answering())
            # Nothing of the replays is left running.
            wait_for("the replays' processes to end",
                     lambda: not self.replays_running(stand_in))
            status, run = server.submit(base)
            self.assertEqual(server.verdict(run["id"])["state"], "verified")
        finally:
            server.stop()

    @staticmethod
    def replays_running(program):
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    args = f.read().split(b"\0")
            except OSError:
                continue
            if program.encode() in args and b"--replay" in args:
                return True
        return False


class Administration(unittest.TestCase):
    def test_remove_and_reverify(self):
        stand_in = os.path.join(tempfile.mkdtemp(dir=WORK), "hostile_replay.py")
        shutil.copy(os.path.join(HERE, "hostile_replay.py"), stand_in)
        with open(os.path.join(os.path.dirname(stand_in), "real-sim"), "w") as f:
            f.write(SIM)
        db = new_db("admin")
        # The server's verifiers and reverify's replay the same game, as
        # they would on one machine after an update.
        server = Server(db, sim=stand_in).start()
        try:
            ids = []
            for game in ("short-1", "short-2"):
                status, run = server.submit(read(GAMES[game][0]))
                ids.append(server.verdict(run["id"])["id"])
            speed = GAMES["short-1"][1]["speed"]

            removed = subprocess.run([SCORES, "remove", str(ids[0]), "--db", db],
                                     capture_output=True, text=True, timeout=60)
            self.assertEqual(removed.returncode, 0, removed.stderr)
            wait_for("the board without the removed run",
                     lambda: ids[0] not in [e["id"] for e in server.board(speed)["offline"]])
            status, _, _ = server.request("GET", "/api/runs/%d/recording" % ids[0])
            self.assertEqual(status, 404)
            again = subprocess.run([SCORES, "remove", str(ids[0]), "--db", db],
                                   capture_output=True, text=True, timeout=60)
            self.assertEqual(again.returncode, 1)

            # After a change to the game, the run no longer verifies.
            open(os.path.join(os.path.dirname(stand_in), "game-changed"), "w").close()
            reverify = subprocess.run([SCORES, "reverify", "--db", db, "--sim", stand_in],
                                      capture_output=True, text=True, timeout=120)
            self.assertEqual(reverify.returncode, 0, reverify.stderr)
            self.assertIn("run %d: diverged" % ids[1], reverify.stdout)
            board = wait_for("the board to list the lapsed run",
                             lambda: (lambda b: b if b["lapsed"] else None)(server.board(speed)))
            self.assertEqual([e["id"] for e in board["lapsed"]], [ids[1]])
            self.assertEqual(board["offline"], [])
            run = server.json("GET", "/api/runs/%d" % ids[1])[1]
            self.assertEqual((run["state"], run["lapsed"]), ("diverged", True))
            self.assertEqual(run["score"], GAMES["short-2"][1]["score"])
            page = server.request("GET", "/")[2].decode()
            self.assertIn("No longer verify", page)

            # And once the game is as it was, it verifies again.
            os.unlink(os.path.join(os.path.dirname(stand_in), "game-changed"))
            reverify = subprocess.run([SCORES, "reverify", "--db", db, "--sim", stand_in],
                                      capture_output=True, text=True, timeout=120)
            self.assertEqual(reverify.returncode, 0, reverify.stderr)
            wait_for("the run back on the board",
                     lambda: [e["id"] for e in server.board(speed)["offline"]] == [ids[1]])
        finally:
            server.stop()

    def test_submit_command(self):
        server = Server(new_db("submit")).start()
        try:
            url = "http://127.0.0.1:%d" % server.port
            path, summary, _ = GAMES["short-3"]
            done = subprocess.run([SCORES, "submit", path, "--name", "Cli", "--server", url],
                                  capture_output=True, text=True, timeout=120)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("verified: score %d, level %d" % (summary["score"], summary["level"]),
                          done.stdout)
            bad = os.path.join(WORK, "bad.rec")
            with open(bad, "wb") as f:
                f.write(b"vorlax-recording 2\n")
            done = subprocess.run([SCORES, "submit", bad, "--name", "Cli", "--server", url],
                                  capture_output=True, text=True, timeout=120)
            self.assertEqual(done.returncode, 1)
            self.assertIn("refused", done.stdout)
        finally:
            server.stop()


def main():
    global SCORES, SIM, WORK
    parser = argparse.ArgumentParser()
    parser.add_argument("--scores", required=True)
    parser.add_argument("--sim", required=True)
    options, rest = parser.parse_known_args()
    SCORES, SIM = os.path.abspath(options.scores), os.path.abspath(options.sim)
    WORK = tempfile.mkdtemp(prefix="vorlax-scores-test-")
    try:
        make_game("ten-minutes", 600000)
        make_game("live", 4000)
        for i in (1, 2, 3):
            make_game("short-%d" % i, 1500 + 500 * i)
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
