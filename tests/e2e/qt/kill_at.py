#!/usr/bin/env python3
"""Presses a key with xdotool, then kills a process with SIGKILL at a chosen
moment: MODE "after-key" waits DELAY_MS after the key; MODE "after-write"
waits for the first file made, written or renamed in one of the FOLDERS
(inotify; a colon between them) and then DELAY_MS; MODE "measure" kills
nothing and prints how many ms after the key that first write came (or -1).
Usage: kill_at.py MODE PID FOLDERS DELAY_MS KEY"""
import ctypes
import os
import select
import signal
import subprocess
import sys
import time

IN_CLOSE_WRITE, IN_MOVED_TO, IN_CREATE = 0x8, 0x80, 0x100


def main():
    mode, pid, folders, delay_ms, key = sys.argv[1], int(sys.argv[2]), sys.argv[3], \
        float(sys.argv[4]), sys.argv[5]
    libc = ctypes.CDLL(None, use_errno=True)
    watch = libc.inotify_init1(os.O_NONBLOCK)
    for folder in folders.split(":"):
        if watch < 0 or libc.inotify_add_watch(watch, folder.encode(),
                                               IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0:
            sys.exit("kill_at.py: cannot watch " + folder)
    subprocess.run(["xdotool", "key", key], check=False)
    pressed = time.monotonic()
    if mode in ("after-write", "measure"):
        ready, _, _ = select.select([watch], [], [], 10.0)
        if not ready:
            print(-1)
            return
        os.read(watch, 65536)
        if mode == "measure":
            print(round((time.monotonic() - pressed) * 1000))
            return
        start = time.monotonic()
    else:
        start = pressed
    while time.monotonic() < start + delay_ms / 1000:
        pass  # a busy wait: a sleep's own lateness would blur the moment
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass  # it had ended by itself


main()
