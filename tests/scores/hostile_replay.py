#!/usr/bin/python3
# Stands in for vorlax-sim in the score server's tests, as a replay that has
# gone wrong would behave: a recording holding a line "hostile MODE" makes it
# loop, eat memory, flood its output, hang, crash, or leave a descendant
# holding its output open. Any other recording goes to the real simulator,
# named in the file real-sim beside this one; with a file game-changed there
# too, every run "differs", as after a change to the game.
import os
import signal
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
args = sys.argv[1:]
recording = args[args.index("--replay") + 1]
with open(recording, "rb") as f:
    text = f.read()
mode = None
for line in text.split(b"\n"):
    if line.startswith(b"hostile "):
        mode = line.split(b" ", 1)[1].decode()

if mode == "loop":
    while True:
        pass
elif mode == "eat-memory":
    hoard = []
    try:
        while True:
            hoard.append(bytearray(64 << 20))
    except MemoryError:
        os.abort()  # as a C++ program's std::bad_alloc ends
elif mode == "flood":
    chunk = b"{" * 65536
    while True:
        os.write(1, chunk)
elif mode == "hang":
    while True:
        time.sleep(3600)
elif mode == "crash":
    os.kill(os.getpid(), signal.SIGSEGV)
elif mode == "descendant":
    if os.fork() == 0:
        while True:
            time.sleep(3600)
    print('{"verdict": "refused", "error": {"line": 1, "reason": "planted"}}')
    sys.exit(2)

if os.path.exists(os.path.join(here, "game-changed")):
    print('{"verdict": "differs", "differs": {"tick": 100, "line": 9, "parts": ["fleet"]}}')
    sys.exit(1)
with open(os.path.join(here, "real-sim")) as f:
    real = f.read().strip()
os.execv(real, [real] + args)
