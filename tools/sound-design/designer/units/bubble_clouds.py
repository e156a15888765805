"""Many bubbles at once: a population of Minnaert bubbles at given times, each with its
own size, pitch rise, level and side, as running, falling or breaking water entrains
them. Liquid sounds are mostly this (van den Doel, ACM TAP 2005): the size spread sets
the spread of pitches, the rise how "bloopy" each one sounds."""
import numpy as np

from ..loop import Loop
from . import bubbles


def scatter(loop: Loop, rng: np.random.Generator, times: np.ndarray, smallest_m: float, largest_m: float, *,
            exponent: float = 2.5, rise: tuple[float, float] = (0.0, 0.3), level_db: float = 6.0,
            sides: tuple[float, float] = (-1.0, 1.0), levels: np.ndarray | None = None) -> np.ndarray:
    """A stereo track of one bubble at each of `times` (seconds on the loop): radii from
    the power law between two sizes, rises drawn from `rise`, levels scattered over
    `level_db` (a log-normal spread, for depth and distance) times `levels` per bubble
    when given, and sides drawn from `sides` (−1 left … +1 right)."""
    out = loop.zeros(2)
    times = np.asarray(times, dtype=float)
    if times.size == 0:
        return out
    sizes = bubbles.radii(rng, times.size, smallest_m, largest_m, exponent)
    rises = rng.uniform(*rise, times.size)
    gains = 10 ** (rng.normal(0, level_db / 2, times.size) / 20)
    if levels is not None:
        gains = gains * np.asarray(levels, dtype=float)
    angles = (np.clip(rng.uniform(*sides, times.size), -1, 1) + 1) * np.pi / 4
    for at, radius, climb, gain, angle in zip(times, sizes, rises, gains, angles):
        ring = gain * bubbles.bubble(radius, loop.rate, climb)
        loop.add(out, np.stack([np.cos(angle) * ring, np.sin(angle) * ring]), float(at))
    return out
