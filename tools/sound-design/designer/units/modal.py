"""Struck solids as sums of damped modes (modal synthesis): plates, bars, shells, wood."""
import numpy as np


def modes(freqs_hz, decays_s, amps, rate: int, seconds: float | None = None, rng: np.random.Generator | None = None) -> np.ndarray:
    """The ring of modes at `freqs_hz`, each falling by 60 dB in its `decays_s`, with
    starting amplitudes `amps` and, given a generator, random starting phases."""
    freqs = np.atleast_1d(np.asarray(freqs_hz, dtype=float))
    decays = np.broadcast_to(np.asarray(decays_s, dtype=float), freqs.shape)
    gains = np.broadcast_to(np.asarray(amps, dtype=float), freqs.shape)
    length = int((seconds or float(decays.max())) * rate) + 1
    t = np.arange(length) / rate
    phases = rng.uniform(0, 2 * np.pi, freqs.size) if rng is not None else np.zeros(freqs.size)
    out = np.zeros(length)
    for f, d, a, p in zip(freqs, decays, gains, phases):
        if f >= rate / 2:
            continue
        out += a * np.exp(-6.91 * t / d) * np.sin(2 * np.pi * f * t + p)
    return out


def strike(ring: np.ndarray, rate: int, contact_s: float) -> np.ndarray:
    """A mode ring as struck by something soft: the contact of `contact_s` smooths the
    start (a raised-cosine force pulse convolved in), taking the brilliance off."""
    width = max(1, int(contact_s * rate))
    pulse = np.hanning(width + 2)[1:-1]
    return np.convolve(ring, pulse / pulse.sum())[: ring.size]
