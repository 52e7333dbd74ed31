#!/usr/bin/env python3
"""A board for many players, on this machine: a real PostgreSQL cluster of
Debian's packages initialised in a temporary folder and run by an
unprivileged user (the package's postgres when we are root), on 127.0.0.1
only, with vorlax-scores servers and workers in front of it; everything
stopped and removed at the end. The cluster tests, the measurement and
tools/scores-cluster.sh use it.

    pg_cluster.py --scores build/bin/vorlax-scores --sim build/bin/vorlax-sim \\
                  [--servers 2] [--workers 4] [-- COMMAND...]

Without a command it runs until interrupted; with one, it runs the command
with SCORES_SERVERS (the servers' URLs, space-separated), SCORES_DB (the
database's URL) and PGPASSFILE (its password, as libpq reads it) in its
environment, then stops everything.
"""
import argparse
import glob
import os
import pwd
import secrets
import selectors
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from state_wait import STATE_WAIT_S, wait_for  # noqa: E402,F401


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def postgres_bin():
    """Debian's server programs: /usr/lib/postgresql/VERSION/bin, the newest."""
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"),
                   key=lambda path: int(path.split("/")[4]))
    if not found:
        raise RuntimeError("no PostgreSQL server (tools/install-deps.sh scores-cluster)")
    return os.path.dirname(found[-1])


def shifted_clock(offset):
    """The environment of a program whose machine's wall clock is off by
    offset ("+1h"): Debian's libfaketime preloaded into the program itself
    (the faketime command would stand between us and it, as a parent that
    neither passes on our signals nor dies with it). Its monotonic clock,
    which no machine sets, is left alone."""
    found = glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1")
    if not found:
        raise RuntimeError("no libfaketime (tools/install-deps.sh scores-cluster)")
    return dict(os.environ, LD_PRELOAD=found[0], FAKETIME=offset,
                FAKETIME_DONT_FAKE_MONOTONIC="1", FAKETIME_NO_CACHE="1")


class PostgresCluster:
    """initdb, pg_ctl start and stop, psql: a cluster of its own in a folder
    of its own, listening on 127.0.0.1 and a socket in that folder."""

    USER = "vorlax"

    def __init__(self):
        self.bin = postgres_bin()
        self.password = "pw-" + secrets.token_urlsafe(12)
        self.dir = tempfile.mkdtemp(prefix="vorlax-pg-")
        self.data = os.path.join(self.dir, "data")
        self.log = os.path.join(self.dir, "postgres.log")
        self.port = None
        self.owner = None
        if os.geteuid() == 0:
            # initdb refuses to run as root: the cluster is the package's
            # unprivileged user's, in a folder it owns.
            self.owner = pwd.getpwnam("postgres")
            os.chown(self.dir, self.owner.pw_uid, self.owner.pw_gid)
        os.chmod(self.dir, 0o700)

    def as_owner(self, args, **kwargs):
        if self.owner is not None:
            args = ["runuser", "-u", self.owner.pw_name, "--"] + args
        return subprocess.run(args, capture_output=True, text=True, timeout=120, **kwargs)

    def start(self):
        pwfile = os.path.join(self.dir, "pwfile")
        with open(pwfile, "w") as f:
            f.write(self.password + "\n")
        if self.owner is not None:
            os.chown(pwfile, self.owner.pw_uid, self.owner.pw_gid)
        # Its socket's connections are trusted (they are the owner's alone);
        # TCP ones need the password, as another machine's would.
        made = self.as_owner([os.path.join(self.bin, "initdb"), "-D", self.data, "-U", self.USER,
                              "--auth-local=trust", "--auth-host=scram-sha-256",
                              "--pwfile=" + pwfile, "-E", "UTF8", "--locale=C.UTF-8"])
        os.unlink(pwfile)
        if made.returncode != 0:
            raise RuntimeError("initdb failed: " + made.stdout + made.stderr)
        self.port = free_port()
        self.pg_ctl("start")
        return self

    def pg_ctl(self, action, mode="fast"):
        args = [os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-l", self.log, "-w"]
        if action in ("start", "restart"):
            args += ["-o", "-c listen_addresses=127.0.0.1 -p %d -k %s -c max_connections=300"
                     % (self.port, self.dir)]
        if action in ("stop", "restart"):
            args += ["-m", mode]
        done = self.as_owner(args + [action])
        if done.returncode != 0:
            raise RuntimeError("pg_ctl %s failed: %s%s" % (action, done.stdout, done.stderr))

    def restart(self, mode="immediate"):
        """A restart; immediate is a crash (no checkpoint, recovery at start)."""
        self.pg_ctl("restart", mode)

    def url(self, database="postgres", password=True):
        secret = ":" + self.password if password else ""
        return "postgresql://%s%s@127.0.0.1:%d/%s" % (self.USER, secret, self.port, database)

    def write_pgpass(self, path):
        """A password file as libpq reads it (PGPASSFILE), for a URL
        without the password."""
        descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(descriptor, "w") as f:
            f.write("127.0.0.1:%d:*:%s:%s\n" % (self.port, self.USER, self.password))

    def psql(self, sql, database="postgres"):
        """The rows of a query, each a list of its values as text."""
        done = subprocess.run(
            [os.path.join(self.bin, "psql"), "-X", "-q", "-A", "-t", "-F", "\t",
             "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", str(self.port), "-U", self.USER,
             "-d", database, "-c", sql],
            capture_output=True, text=True, timeout=120,
            env=dict(os.environ, PGPASSWORD=self.password))
        if done.returncode != 0:
            raise RuntimeError("psql: " + done.stderr)
        return [line.split("\t") for line in done.stdout.splitlines() if line]

    def create_database(self, name):
        self.psql('CREATE DATABASE "%s"' % name)
        return self.url(name)

    def remove(self):
        if self.port is not None:
            try:
                self.pg_ctl("stop", "immediate")
            except RuntimeError:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)


class Process:
    """One vorlax-scores process (serve or worker), its first line awaited,
    its output kept in files of its own."""

    def __init__(self, scores, args, name, work, env=None, prefix=()):
        self.scores = scores
        self.args = list(args)
        self.name = name
        self.work = work
        self.env = env
        self.prefix = list(prefix)
        self.proc = None
        self.first_line = None
        self.out = os.path.join(work, name + ".out")
        self.err = os.path.join(work, name + ".err")
        # Its work folders (the recordings it replays) go in one of its own,
        # so that those of one killed with -9 are removed with ours.
        self.tmp = os.path.join(work, name + ".tmp")

    def start(self):
        return self.launch().ready()

    def launch(self):
        os.makedirs(self.tmp, exist_ok=True)
        env = dict(self.env or os.environ, TMPDIR=self.tmp)
        with open(self.err, "ab") as err:
            self.proc = subprocess.Popen(self.prefix + [self.scores] + self.args,
                                         stdout=subprocess.PIPE, stderr=err, env=env)
        return self

    def ready(self):
        selector = selectors.DefaultSelector()
        selector.register(self.proc.stdout, selectors.EVENT_READ)
        if not selector.select(timeout=STATE_WAIT_S):
            raise AssertionError("%s said nothing (see %s)" % (self.name, self.err))
        self.first_line = self.proc.stdout.readline().decode()
        with open(self.out, "a") as out:
            out.write(self.first_line)
        if not self.first_line:
            raise AssertionError("%s ended: %s" % (self.name, self.errors()))
        return self

    def errors(self):
        with open(self.err, errors="replace") as f:
            return f.read()

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def stop(self):
        """SIGTERM, and a clean end (anything else is a failed exit)."""
        status = 0
        if self.running():
            self.proc.terminate()
            status = self.proc.wait(timeout=STATE_WAIT_S)
        self.closed()
        if status != 0:
            raise AssertionError("%s ended with %d: %s" % (self.name, status, self.errors()))

    def kill9(self):
        os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait(timeout=STATE_WAIT_S)
        self.closed()

    def closed(self):
        if self.proc is not None:
            self.proc.stdout.close()
        self.proc = None


class Server(Process):
    def __init__(self, scores, sim, db, name, work, extra=()):
        super().__init__(scores, ["serve", "--db", db, "--listen", "127.0.0.1:0", "--sim", sim,
                                  *extra], name, work)
        self.port = None

    def ready(self):
        super().ready()
        if not self.first_line.startswith("listening on "):
            raise AssertionError("%s said %r" % (self.name, self.first_line))
        self.port = int(self.first_line.rsplit(":", 1)[1])
        # Once restarted, it listens on the same port (clients keep it).
        self.args[self.args.index("--listen") + 1] = "127.0.0.1:%d" % self.port
        return self

    @property
    def url(self):
        return "http://127.0.0.1:%d" % self.port


class Worker(Process):
    def __init__(self, scores, sim, db, name, work, extra=(), clock_offset=None):
        env = shifted_clock(clock_offset) if clock_offset else None
        super().__init__(scores, ["worker", "--db", db, "--sim", sim, *extra], name, work,
                         env=env)
        self.holder = None

    def ready(self):
        super().ready()
        if not self.first_line.startswith("worker "):
            raise AssertionError("%s said %r" % (self.name, self.first_line))
        self.holder = self.first_line.split()[1]
        return self


class ScoresCluster:
    """Servers and workers on one database of the cluster."""

    def __init__(self, scores, sim, cluster, database, work, servers=2, workers=4,
                 server_args=(), worker_args=(), clock_offsets=()):
        self.cluster = cluster
        self.db = cluster.create_database(database)
        self.database = database
        self.servers = [Server(scores, sim, self.db, "%s-server-%d" % (database, i), work,
                               server_args) for i in range(servers)]
        offsets = list(clock_offsets) + [None] * workers
        self.workers = [Worker(scores, sim, self.db, "%s-worker-%d" % (database, i), work,
                               worker_args, offsets[i]) for i in range(workers)]

    def start(self):
        # All at once: the migrations are applied once, whoever comes first.
        processes = self.servers + self.workers
        for process in processes:
            process.launch()
        for process in processes:
            process.ready()
        return self

    def stop(self):
        failures = []
        for process in self.servers + self.workers:
            try:
                process.stop()
            except AssertionError as error:
                failures.append(str(error))
        if failures:
            raise AssertionError("; ".join(failures))

    def sql(self, query):
        return self.cluster.psql(query, self.database)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--scores", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--servers", type=int, default=2)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--verifiers", type=int, default=0,
                        help="verifiers a worker (default: one a core)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    work = tempfile.mkdtemp(prefix="vorlax-cluster-")
    cluster = PostgresCluster()
    board = None
    status = 0
    try:
        cluster.start()
        extra = ("--verifiers", str(options.verifiers)) if options.verifiers else ()
        board = ScoresCluster(os.path.abspath(options.scores), os.path.abspath(options.sim),
                              cluster, "scores", work, options.servers, options.workers,
                              worker_args=extra).start()
        servers = " ".join(server.url for server in board.servers)
        pgpass = os.path.join(work, "pgpass")
        cluster.write_pgpass(pgpass)
        print("PostgreSQL %s on 127.0.0.1:%d (its folder %s)" % (
            os.path.basename(os.path.dirname(cluster.bin)), cluster.port, cluster.dir))
        print("database: %s (its password in PGPASSFILE=%s)"
              % (cluster.url("scores", password=False), pgpass))
        print("servers: " + servers)
        print("workers: " + " ".join(worker.holder for worker in board.workers))
        print("logs: " + work)
        sys.stdout.flush()
        env = dict(os.environ, SCORES_SERVERS=servers, PGPASSFILE=pgpass,
                   SCORES_DB=cluster.url("scores", password=False))
        if command:
            status = subprocess.run(command, env=env).returncode
        else:
            print("Ctrl-C stops them all and removes the cluster.")
            try:
                signal.pause()
            except KeyboardInterrupt:
                pass
    finally:
        if board is not None:
            try:
                board.stop()
            except AssertionError as error:
                print(error, file=sys.stderr)
                status = status or 1
        cluster.remove()
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main())
