"""Creaks and groans: stick-slip friction. Two surfaces pressed together and pushed
along one another stick, load up, slip a little and stick again, a slip at a time: a
train of small impulses whose rate rises with the sliding speed and falls with the
load (a door hinge, a rope on a block, an oar in its lock, a hull plate on its frame).
Each slip rings the bodies in contact, so a creak is that train heard through their
modes: a fast train over small stiff parts squeaks, a slow one over large ones groans.
"""
import numpy as np
from scipy import signal

from .filters import resonator_sos


def slips(rng: np.random.Generator, rate: int, slip_hz: np.ndarray, jitter: float = 0.08) -> np.ndarray:
    """The slips of one stroke as an impulse train: a slip each time the sliding has loaded
    the contact once more, `slip_hz` (one value per sample) slips a second, each interval
    off by `jitter` (relative) and each slip of its own strength."""
    slip_hz = np.asarray(slip_hz, dtype=float)
    # Each interval jittered: the phase advances unevenly, never backwards.
    wobble = 1 + jitter * rng.standard_normal(slip_hz.size // 64 + 2)
    wobble = np.maximum(np.repeat(wobble, 64)[: slip_hz.size], 0.2)
    phase = np.cumsum(slip_hz * wobble) / rate
    train = np.diff(np.floor(phase), prepend=0.0)
    hits = np.flatnonzero(train)
    train[hits] *= rng.lognormal(0, 0.3, hits.size)
    return train


def creak(rng: np.random.Generator, rate: int, seconds: float, slip_hz: tuple[float, float],
          body_hz, body_decay_s: float = 0.02, jitter: float = 0.08, swell: float = 0.5) -> np.ndarray:
    """One creak of `seconds`: slips from `slip_hz[0]` to `slip_hz[1]` a second (gliding
    as the sliding speeds up or slows), their strength swelling and dying with the push
    (`swell` is where along the stroke it peaks, 0–1), heard through the modes `body_hz`
    of what creaks, each ringing for `body_decay_s`. Peak about 1."""
    n = max(16, int(seconds * rate))
    s = np.linspace(0, 1, n)
    glide = slip_hz[0] * (slip_hz[1] / slip_hz[0]) ** s
    train = slips(rng, rate, glide, jitter)
    push = np.sin(np.pi * np.clip(s, 0, 1) ** (np.log(0.5) / np.log(np.clip(swell, 0.05, 0.95)))) ** 1.5
    train *= push
    out = np.zeros(n + int(body_decay_s * rate))
    excitation = np.concatenate([train, np.zeros(out.size - n)])
    for k, hz in enumerate(np.atleast_1d(body_hz)):
        if hz < rate / 2.2:
            out += signal.sosfilt(resonator_sos(float(hz), body_decay_s, rate), excitation) / (1 + 0.5 * k)
    peak = np.abs(out).max()
    return out / peak if peak > 0 else out
