"""Bubbles by the thousand: air blown through an orifice or a porous stone, steam
bursting from a hot pan's floor. A bubble rings when it pinches off, at its Minnaert
pitch (about 3 / radius in metres), dying as van den Doel's losses say; one orifice
under a steady flow lets its bubbles go nearly evenly, each the size the flow and the
orifice make. Made as rows of a matrix and laid on the loop in one pass (see `scatter`),
so tens of thousands cost a few array operations instead of a call each."""
import numpy as np

from . import bubbles, scatter

# Rows are made in batches of this many, to keep the matrix small.
_BATCH = 2000


def releases(seconds: float, rng: np.random.Generator, per_second: float, jitter: float) -> np.ndarray:
    """When one orifice lets its bubbles go over a loop of `seconds`: nearly evenly at
    `per_second`, each interval off by `jitter` (relative), the intervals scaled so the
    one across the seam is like the others."""
    count = max(1, int(round(seconds * per_second)))
    gaps = np.maximum(1 + jitter * rng.standard_normal(count), 0.2)
    gaps *= seconds / gaps.sum()
    return np.sort((rng.uniform(0, seconds) + np.cumsum(gaps)) % seconds)


def rows(radii_m: np.ndarray, rises: np.ndarray, gains: np.ndarray, rate: int, width: int,
         attack_cycles: float = 1.0) -> np.ndarray:
    """One row per bubble, `width` samples: the damped sine at its Minnaert pitch with
    its rise, faded in over its first `attack_cycles` (one, as `bubbles.bubble` makes it;
    more for a bubble forming in a crowd, whose neck closes less sharply), scaled by
    `gains` (how loud each is, its size included, is for the caller to say)."""
    hz = bubbles.minnaert_hz(np.asarray(radii_m, dtype=float))[:, None]
    d = bubbles.damping_per_s(hz)
    t = np.arange(width)[None, :] / rate
    phase = 2 * np.pi * hz * (t + 0.5 * np.asarray(rises, dtype=float)[:, None] * d * t * t)
    envelope = np.exp(-d * t)
    attack = np.maximum(2, attack_cycles * rate / hz)
    envelope *= np.sin(np.pi / 2 * np.minimum(t * rate / attack, 1.0)) ** 2
    return np.asarray(gains, dtype=float)[:, None] * envelope * np.sin(phase)


def lay(length: int, rate: int, times_s: np.ndarray, radii_m: np.ndarray, rises: np.ndarray, gains: np.ndarray,
        positions: np.ndarray, width_s: float = 0.06, attack_cycles: float = 1.0) -> np.ndarray:
    """A stereo track of bubbles at `times_s` on a loop of `length` samples, each with its
    radius, rise, gain and side (−1 left … +1 right), wrapping past the end. A bubble is
    cut after `width_s`, so keep that beyond the largest's ring (7 time constants of a
    3 mm bubble are 80 ms)."""
    out = np.zeros((2, length))
    width = int(width_s * rate)
    starts = np.round(np.asarray(times_s) * rate).astype(np.int64)
    for first in range(0, starts.size, _BATCH):
        part = slice(first, first + _BATCH)
        grains = rows(radii_m[part], rises[part], gains[part], rate, width, attack_cycles)
        out += scatter.lay_pair(length, starts[part], grains, positions[part])
    return out
