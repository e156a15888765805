"""Small hard things knocking together (keys, type bars, latches, ratchets): a short
contact force, with its own grain every time, ringing a body's modes."""
import numpy as np
from scipy import signal


def body(rng: np.random.Generator, low_hz: float, high_hz: float, modes: int, decay_s: float):
    """A small body's modes as (frequencies, decays, amplitudes): frequencies spread
    evenly in pitch over the band, the higher the sooner gone (`decay_s` at the lowest)."""
    hz = np.exp(rng.uniform(np.log(low_hz), np.log(high_hz), modes))
    return hz, decay_s * (low_hz / hz) ** 0.5 * rng.uniform(0.7, 1.3, modes), rng.uniform(0.3, 1.0, modes)


def knock(rng: np.random.Generator, rate: int, modes, contact_s: float, seconds: float = 0.08,
          spread: float = 0.3, phases: float = 0.5) -> np.ndarray:
    """One impact on a body: a contact of a millisecond or so, its force rough (each
    impact's own grain), ringing the body's modes, each struck a little more or less
    than last time (log-normally, by `spread`) and starting up to `phases` radians into
    its cycle (a contact that meets the body at several points at once). Unit RMS over
    `seconds`."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    hz, decays, amps = modes
    ring = (amps[:, None] * rng.lognormal(0, spread, hz.size)[:, None]
            * np.exp(-6.91 * t / decays[:, None])
            * np.sin(2 * np.pi * hz[:, None] * t + rng.uniform(0, phases, hz.size)[:, None])).sum(axis=0)
    width = max(8, int(contact_s * rate))
    force = np.hanning(width) * (1 + 0.8 * rng.standard_normal(width))
    out = signal.fftconvolve(force / np.abs(force).sum(), ring)[:n]
    return out / (np.sqrt(np.mean(out ** 2)) or 1.0)
