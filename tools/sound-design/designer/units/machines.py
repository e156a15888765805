"""Machines: what turns and what is driven from the mains. A machine repeats itself at its
shaft's turn, so a loop of one lasts a whole number of turns; what repeats is the timing
and the level of what the shaft sets off (a blade passing, a drum's lifter dropping its
load), while the air, water and cloth it stirs are new every turn.

An AC motor hums at twice the mains frequency (the magnetic pull peaks twice a cycle:
100 Hz on 50 Hz mains) with the mains' own line and their harmonics beside it. The grid's
frequency wanders by hundredths of a hertz, and the hum's harmonics breathe with the load,
so no stretch of a hum is quite a copy of another.
"""
import numpy as np

from ..loop import Loop
from .modulation import positive, stretch, wander

MAINS_HZ = 50.0


def whole_turns(seconds: float, period_s: float, rate: int = 48000) -> int:
    """How many turns of `period_s` a loop of `seconds` holds; refuses a loop that does
    not hold a whole number of them (to a sample), which would jump at its wrap."""
    turns = seconds / period_s
    if abs(turns - round(turns)) * period_s * rate > 0.5:
        raise ValueError(f"{seconds} s is {turns:.4f} turns of {period_s} s, not a whole number")
    return int(round(turns))


def hum(loop: Loop, rng: np.random.Generator, levels: dict[float, float], fundamental_hz: float = MAINS_HZ,
        drift_hz: float = 0.02, breathing: float = 0.1) -> np.ndarray:
    """A mains hum: partials at the multiples of `fundamental_hz` given as keys of `levels`
    (1 the mains, 2 the motor's pull at twice it, …) with their amplitudes, the whole
    drifting together by about `drift_hz` (every partial closing its phase at the seam)
    and each partial's level breathing slowly by `breathing` (relative). Mono."""
    n = loop.length
    coarse = n // 480
    drift = stretch(wander(loop, rng, 0.01, 0.1, coarse), n) * drift_hz
    base = fundamental_hz + drift
    cycles = base.sum() / loop.rate
    base = base * round(cycles) / cycles
    phase = 2 * np.pi * (np.cumsum(base) - base) / loop.rate
    out = np.zeros(n)
    for multiple, level in levels.items():
        swell = stretch(positive(wander(loop, rng, 0.03, 0.3, coarse), breathing), n)
        out += level * swell * np.sin(multiple * phase + rng.uniform(0, 2 * np.pi))
    return out


def turn_pulses(loop: Loop, period_s: float, phases, widths, gains) -> np.ndarray:
    """A level that swells once a turn at each of `phases` (fractions of a turn), each
    swell a raised cosine `widths` of a turn wide (at most a whole turn) and `gains` high:
    a blade passing the ear, a lifter dropping its load. Periodic in the turn and the loop."""
    whole_turns(loop.seconds, period_s, loop.rate)
    turn = (loop.times() / period_s) % 1.0
    out = np.zeros(loop.length)
    for phase, width, gain in zip(np.atleast_1d(phases), np.broadcast_to(widths, np.shape(np.atleast_1d(phases))),
                                  np.broadcast_to(gains, np.shape(np.atleast_1d(phases)))):
        away = (turn - phase + 0.5) % 1.0 - 0.5
        inside = np.abs(away) < width / 2
        out += gain * inside * 0.5 * (1 + np.cos(2 * np.pi * away / max(width, 1e-9)))
    return out
