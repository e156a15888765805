"""Bells as their partials: a struck bronze shell rings in a few modes at fixed ratios,
each split into a close pair by the casting's slight asymmetry (so it beats slowly),
each dying away at its own pace, the lowest last.

A church bell is tuned so that its partials to the prime stand at hum 0.5, prime 1,
tierce 1.2 (a minor third), quint 1.5 and nominal 2, with the upper partials above;
the hum decays slowest. A temple bell is a long, thick bronze shell struck from outside
with a wooden beam: untuned ring modes of the shell, (m, 0) for m = 2 to 6, near
1 : 2.8 : 5.4 : 8.8 : 12.9 (a ring's bending modes, m(m² − 1)/√(m² + 1)), a soft strike that
brings out the lowest, and a hum that lasts near a minute.
"""
from dataclasses import dataclass

import numpy as np

from . import modal


@dataclass(frozen=True)
class Bell:
    ratios: tuple[float, ...]      # partial frequencies over the reference (the prime)
    decays_s: tuple[float, ...]    # each partial's fall by 60 dB
    amps: tuple[float, ...]        # each partial's strength when struck
    split: float = 0.002           # the doublets' relative spacing
    contact_s: float = 0.001       # how long the striker touches


CHURCH = Bell(
    ratios=(0.5, 1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0),
    decays_s=(30.0, 16.0, 11.0, 7.0, 9.0, 4.0, 3.0, 1.8),
    amps=(0.7, 0.6, 0.55, 0.3, 1.0, 0.35, 0.3, 0.2),
)


def _ring_mode(m: int) -> float:
    return m * (m * m - 1) / np.sqrt(m * m + 1)


TEMPLE = Bell(
    ratios=tuple(_ring_mode(m) / _ring_mode(2) for m in (2, 3, 4, 5, 6)),
    decays_s=(55.0, 14.0, 10.0, 8.0, 6.0),
    amps=(0.45, 0.6, 0.55, 0.5, 0.4),
    split=0.004,
    contact_s=0.0015,
)


def cast(bell: Bell, rng: np.random.Generator, cents: float = 15.0) -> Bell:
    """One bell of a kind as a foundry makes it: every partial but the reference a few
    cents off its ideal ratio (so the partials are never exactly harmonic, and the
    ring never repeats a period)."""
    ratios = np.asarray(bell.ratios)
    off = 2 ** (rng.normal(0, cents, ratios.size) / 1200)
    off[np.argmin(np.abs(ratios - 1.0))] = 1.0
    return Bell(tuple(ratios * off), bell.decays_s, bell.amps, bell.split, bell.contact_s)


def strike(bell: Bell, reference_hz: float, rate: int, rng: np.random.Generator, seconds: float,
           force: float = 1.0) -> np.ndarray:
    """One blow: each partial a doublet of modes with random phases, their balance and
    strength a little different with every blow (the striker never lands twice on the
    same spot), softened by the contact."""
    ratios = np.asarray(bell.ratios)
    spread = rng.uniform(0.75, 1.25, ratios.size)
    balance = rng.uniform(0.3, 0.7, ratios.size)
    freqs = np.concatenate([ratios * (1 - bell.split / 2), ratios * (1 + bell.split / 2)]) * reference_hz
    amps = np.concatenate([balance, 1 - balance]) * np.tile(np.asarray(bell.amps) * spread, 2)
    decays = np.tile(bell.decays_s, 2)
    ring = modal.modes(freqs, decays, amps, rate, seconds, rng)
    return force * modal.strike(ring, rate, bell.contact_s)
