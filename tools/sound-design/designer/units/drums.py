"""Drums that turn at a changing speed: a washer tumbling, reversing and spinning, a
dryer turning its load. What a drum sets off is tied to how far it has turned, not to
the clock: its lifters drop their load at fixed places on the turn, its imbalance
shakes the cabinet once a turn. So a drum is first its turns, the integral of its
speed, closed on the loop's circle (a whole number of turns per loop) so that what it
does at the end leads on into what it does at the start."""
import numpy as np

from ..loop import Loop


def turns(loop: Loop, turns_per_s: np.ndarray) -> np.ndarray:
    """How far the drum has turned at each sample (in turns), for a speed curve of the
    loop's length; the speed is scaled, by less than one turn over the loop, so the loop
    holds a whole number of turns."""
    speed = np.asarray(turns_per_s, dtype=float)
    total = speed.sum() / loop.rate
    whole = max(1, round(total))
    speed = speed * (whole / total if total > 0 else 0.0)
    return np.cumsum(speed) / loop.rate - speed[0] / loop.rate


def crossings(loop: Loop, turned: np.ndarray, per_turn: int, offset: float = 0.0) -> np.ndarray:
    """Times (s) when the drum passes each of `per_turn` places on its turn (a lifter
    at the top, where the load falls), starting from `offset` of a turn."""
    marks = np.floor((turned - offset) * per_turn)
    # The turn after the last sample is the first one's, a whole number of turns on.
    after = np.append(marks[1:], np.floor((turned[0] + round(turned[-1]) - offset) * per_turn))
    return np.flatnonzero(after > marks) / loop.rate


def programme(loop: Loop, rng: np.random.Generator, turns_per_s: float, run_s: tuple[float, float],
              rest_s: tuple[float, float], ramp_s: float = 0.8) -> np.ndarray:
    """A washer's wash: the drum runs one way for `run_s`, rests for `rest_s` while the
    motor reverses, then runs the other way, round the loop; the runs and rests are
    drawn, then scaled together so they close the circle. The speed (turns per second,
    always positive: a drum sounds alike both ways) with soft starts and stops."""
    spans = []
    while sum(spans) < loop.seconds or len(spans) < 2:
        spans += [rng.uniform(*run_s), rng.uniform(*rest_s)]
    spans = np.array(spans[: 2 * max(1, round(len(spans) / 2))])
    spans *= loop.seconds / spans.sum()
    start = rng.uniform(0, loop.seconds)
    # Breakpoints of the speed (0 at rest, 1 running) over one turn of the loop from `start`.
    at, knots, level = 0.0, [], []
    for run, rest in spans.reshape(-1, 2):
        ramp = min(ramp_s, run / 2)
        knots += [at, at + ramp, at + run - ramp, at + run]
        level += [0.0, 1.0, 1.0, 0.0]
        at += run + rest
    knots.append(loop.seconds)
    level.append(0.0)
    since = (loop.times() - start) % loop.seconds
    speed = np.interp(since, knots, level)
    return turns_per_s * 0.5 * (1 - np.cos(np.pi * speed))
