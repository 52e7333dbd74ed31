#!/usr/bin/env python3
"""A real program's tick log against the simulator's trace of its recording
replayed: each tick line of the trace has the speed and play state of the
log's line of the same tick (the log goes on past the recorded end, while the
program stops its tones). Prints how many lines were compared; exits 1 at the
first that differs, or when the trace has lines the log has not.
Usage: tick_log_vs_trace.py TICK_LOG TRACE"""
import json
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1]) as log:
        logged = [line.split() for line in log if not line.startswith("#")]
    with open(sys.argv[2]) as trace:
        ticks = [json.loads(line) for line in trace if '"tick"' in line]
    if len(ticks) > len(logged):
        print(f"the trace has {len(ticks)} tick lines, the log {len(logged)}")
        return 1
    for number, (fields, tick) in enumerate(zip(logged, ticks), start=1):
        speed, state = int(fields[1]), int(fields[2])
        if (speed, state) != (tick["speed"], tick["playState"]):
            print(f"tick {number}: the log has speed {speed} state {state}, "
                  f"the replay speed {tick['speed']} state {tick['playState']}")
            return 1
    print(f"{len(ticks)} tick lines compared, speed and state the same "
          f"({len(logged) - len(ticks)} logged after the recorded end)")
    return 0


sys.exit(main())
