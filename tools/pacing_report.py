#!/usr/bin/env python3
"""Pacing figures from tick logs (written by `vorlax --tick-log FILE` and
`vorlax.exe --tick-log FILE`): per run, the tick period's median, 99th
percentile and maximum against the nominal delay of the speed, and the tick
thread's own processor time per tick.

Usage: pacing_report.py LABEL=LOG [LABEL=LOG ...]

A log line is "NS SPEED STATE CPU_NS" (CPU_NS -1 when the platform has no
thread clock). Left out of the figures: a run's first tick (its period has
no start), ticks that began in the explosion (state 2, whose 100 ms pauses
are part of the game) and ticks across a change of speed.
"""
import math
import sys

NOMINAL_MS = {0: 30, 1: 20, 2: 10}
PLAY_DYING = 2


def percentile(sorted_values, fraction):
    """Nearest rank: the smallest value with at least `fraction` of all at or below it."""
    if not sorted_values:
        return None
    rank = max(1, math.ceil(fraction * len(sorted_values)))
    return sorted_values[rank - 1]


def read_log(path):
    ticks = []
    with open(path, encoding="ascii", errors="replace") as log:
        for line in log:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            if len(fields) != 4:
                continue  # a line cut short by a killed run
            try:
                ticks.append(tuple(int(f) for f in fields))
            except ValueError:
                continue
    return ticks


def figures(ticks):
    """Per speed: periods (ms), work (ms) and the number of ticks left out."""
    by_speed = {}
    left_out = 0
    for previous, current in zip(ticks, ticks[1:]):
        ns0, speed0, state0, cpu0 = previous
        ns1, speed1, _, cpu1 = current
        if state0 == PLAY_DYING or speed0 != speed1:
            left_out += 1
            continue
        entry = by_speed.setdefault(speed1, {"period": [], "work": []})
        entry["period"].append((ns1 - ns0) / 1e6)
        if cpu0 >= 0 and cpu1 >= 0:
            entry["work"].append((cpu1 - cpu0) / 1e6)
    return by_speed, left_out


def fmt(value, width=7):
    return f"{value:{width}.2f}" if value is not None else " " * (width - 3) + "n/a"


def main(arguments):
    if not arguments or any("=" not in a for a in arguments):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    header = (f"{'run':<14} {'speed':>5} {'nominal':>7} {'ticks':>6} {'median':>7} "
              f"{'p99':>7} {'max':>7} {'late p99':>8} | {'work mean':>9} {'median':>7} "
              f"{'p99':>7}  left out")
    print("tick period and the tick's own work, in ms")
    print(header)
    print("-" * len(header))
    status = 0
    for argument in arguments:
        label, path = argument.split("=", 1)
        try:
            ticks = read_log(path)
        except OSError as error:
            print(f"{label:<14} cannot read {path}: {error.strerror}")
            status = 1
            continue
        by_speed, left_out = figures(ticks)
        if not by_speed:
            print(f"{label:<14} no ticks in {path}")
            status = 1
            continue
        for speed in sorted(by_speed):
            periods = sorted(by_speed[speed]["period"])
            work = sorted(by_speed[speed]["work"])
            nominal = NOMINAL_MS.get(speed, NOMINAL_MS[1])
            p99 = percentile(periods, 0.99)
            mean_work = sum(work) / len(work) if work else None
            print(f"{label:<14} {speed:>5} {nominal:>7} {len(periods):>6} "
                  f"{fmt(percentile(periods, 0.5))} {fmt(p99)} {fmt(periods[-1])} "
                  f"{fmt(p99 - nominal, 8)} | {fmt(mean_work, 9)} "
                  f"{fmt(percentile(work, 0.5))} {fmt(percentile(work, 0.99))}  {left_out}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
