"""The time a shot takes from one game to the other, whatever carries it: the shooter's tap, then the
other game (and the shooter's) stepped at 60 frames a second in real time until the square shows the shot. Used by
tools/measure-lan.py and tools/measure-online.py."""

import statistics
import time
from collections import Counter

FRAME = 1.0 / 60.0


def shot_latency(pair, shots, rng):
    """Per shot: the frames the other game steps, at 60 a second in real time from a random phase,
    until the square shows the shot, and the wall-clock milliseconds from the tap's lift to that."""
    frames, millis = [], []
    while len(frames) < shots:
        states = [c.state() for c in pair.consoles]
        if any(s["gameState"] != "Running" for s in states):
            break
        turn = [i for i, s in enumerate(states) if s["clickEnabled"] and s["currentPlayer"] == s["myPlayer"]]
        if not turn:
            pair.consoles[0].expect("frames 1")
            pair.consoles[1].expect("frames 1")
            continue
        shooter, receiver = pair.consoles[turn[0]], pair.consoles[1 - turn[0]]
        grid = states[turn[0]]["opponentGrid"]
        row, col = rng.choice([(r, c) for r in range(10) for c in range(10) if grid[r][c] == "0"])
        # The tap touches on one frame and lifts on the next, which sends the shot; the answer
        # comes a frame after that.
        shooter.expect(f"fire {row} {col}")
        sent = time.monotonic() - FRAME
        # The two games' frames are not in step: the other's next frame begins somewhere within a frame.
        first = sent + rng.uniform(0.0, FRAME)
        count = 0
        while receiver.state()["myGrid"][row][col] == "0" and count < 600:
            time.sleep(max(0.0, first + count * FRAME - time.monotonic()))
            receiver.expect("frames 1")
            # The shooter runs on as well: a shot waits there while an earlier text is unconfirmed.
            shooter.expect("frames 1")
            count += 1
        frames.append(count)
        millis.append((time.monotonic() - sent) * 1000.0)
    return frames, millis


def describe_shots(frames, millis):
    return (f"shot to square on the other game, {len(frames)} shots: frames median {statistics.median(frames)} "
            f"max {max(frames)}; ms median {statistics.median(millis):.1f} max {max(millis):.1f} "
            f"(the other game stepped at 60 frames a second); shots by frames: {dict(sorted(Counter(frames).items()))}")
