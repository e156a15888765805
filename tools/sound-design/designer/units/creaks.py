"""Creaks: wood rubbing on wood where a joint gives under a shifting load. The surfaces
stick and slip in a fast train whose rate follows the load and how fast it moves,
each slip a tap that rings the plank's modes; heard as a groan whose pitch glides."""
import numpy as np
from scipy import signal

from .filters import resonator_sos


def creak(rng: np.random.Generator, rate: int, seconds: float, slips_hz=(40.0, 120.0),
          modes_hz=(260.0, 2200.0), modes: int = 6) -> np.ndarray:
    """One creak of `seconds`: the slip rate gliding between `slips_hz` as the load moves,
    the slips uneven in time and strength, rung through `modes` wooden modes between
    `modes_hz`; swelling in and out with the movement. Unit peak."""
    length = int((seconds + 0.1) * rate)
    t = np.arange(length) / rate
    # The load's movement: a slow rise and fall, its rate gliding with it.
    motion = np.sin(np.pi * np.clip(t / seconds, 0, 1)) ** rng.uniform(0.7, 1.5)
    low, high = slips_hz
    glide = low + (high - low) * np.clip(motion * rng.uniform(0.6, 1.0) + 0.15 * rng.standard_normal() * t / seconds, 0, 1)
    phase = np.cumsum(glide) / rate
    at = np.flatnonzero(np.diff(np.floor(phase), prepend=0.0) > 0)
    at = np.clip(at + np.round(rng.normal(0, 0.08, at.size) * rate / glide[at]).astype(int), 0, length - 1)
    slips = np.zeros(length)
    np.add.at(slips, at, motion[at] * rng.uniform(0.4, 1.0, at.size))
    freqs = np.exp(rng.uniform(np.log(modes_hz[0]), np.log(modes_hz[1]), modes))
    out = np.zeros(length)
    for hz in freqs:
        out += rng.uniform(0.4, 1.0) * signal.sosfilt(resonator_sos(hz, rng.uniform(0.015, 0.05), rate), slips)
    return out / (np.abs(out).max() or 1.0)
