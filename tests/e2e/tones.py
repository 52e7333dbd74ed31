#!/usr/bin/env python3
"""The tones in a recording of raw 16-bit mono samples at 44100 Hz (parec's
--format=s16le), one line each: its start in s, its length in ms and its pitch
in Hz. Each stretch of sound is one tone; its pitch comes from the mean
distance of the rising edges of the square wave."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
rate, gap = 44100, 44100 * 3 // 1000
tones, start, quiet = [], None, 0


def finish(begin, end):
    edges = [i for i in range(begin + 1, end) if samples[i - 1] <= 0 < samples[i]]
    if end - begin >= rate * 5 // 1000 and len(edges) >= 2:
        period = (edges[-1] - edges[0]) / (len(edges) - 1)
        tones.append((begin / rate, (end - begin) * 1000 / rate, rate / period))


for i, s in enumerate(samples):
    if abs(s) > 1000:
        if start is None:
            start = i
        quiet = 0
    elif start is not None:
        quiet += 1
        if quiet > gap:
            finish(start, i - quiet)
            start, quiet = None, 0
if start is not None:
    finish(start, len(samples))
for at, ms, hz in tones:
    print("%.3f %.1f %.1f" % (at, ms, hz))
