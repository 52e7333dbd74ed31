"""Waiting for a state, never for a time: what the score server's tests
share."""
import time

STATE_WAIT_S = 60  # the longest any state is waited for


def wait_for(what, check, timeout=STATE_WAIT_S):
    """Polls check() until it gives something true; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)
