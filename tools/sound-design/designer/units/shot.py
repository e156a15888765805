"""Dense populations of tiny impacts heard as one texture: leaves touching leaves, a fire's
crackle, grit. Shot noise: impulses at a rate that follows a curve, each with its own
heavy-tailed strength, each rung through one of a few short kernels. Thousands of events
a second cost a few FFTs, and the convolution runs round the loop's circle, so a tick
near the end rings on over the start."""
import numpy as np
from scipy import signal

from ..loop import Loop
from .modulation import stretch
from .noise import smooth_band


def impulses(loop: Loop, rng: np.random.Generator, per_second, tail: float = 2.5, cap: float = 20.0) -> np.ndarray:
    """An impulse train whose rate (events per second) follows `per_second`, a number or a
    curve sampled evenly over the loop. Strengths are Pareto of index `tail` (smaller is
    heavier: a few loud among many soft), at most `cap` times the softest, signs random."""
    rate = np.asarray(per_second, dtype=float)
    if rate.ndim == 0:
        rate = np.full(loop.length, float(rate))
    elif rate.size != loop.length:
        rate = stretch(rate, loop.length)
    hits = np.flatnonzero(rng.uniform(0, loop.rate, loop.length) < np.maximum(rate, 0))
    train = np.zeros(loop.length)
    strength = np.minimum(1 + rng.pareto(tail, hits.size), cap)
    train[hits] = strength * rng.choice([-1.0, 1.0], hits.size)
    return train


def tick(rng: np.random.Generator, rate: int, seconds: float, low_hz: float, high_hz: float) -> np.ndarray:
    """One small contact's sound: a few milliseconds of noise in a band (soft-edged, so a
    texture of many shows no wall in its spectrum), struck at once and dying away, unit
    energy."""
    n = max(8, int(seconds * rate))
    freqs = np.fft.rfftfreq(n, 1 / rate)
    band = smooth_band(freqs, low_hz, high_hz)
    spectrum = (rng.standard_normal(freqs.size) + 1j * rng.standard_normal(freqs.size)) * band
    burst = np.fft.irfft(spectrum, n) * np.exp(-5.0 * np.arange(n) / n)
    burst[: min(n, 3)] *= np.array([0.3, 0.7, 1.0])[: min(n, 3)]
    return burst / (np.sqrt(np.sum(burst * burst)) or 1.0)


def ring(loop: Loop, rng: np.random.Generator, train: np.ndarray, kernels: list[np.ndarray]) -> np.ndarray:
    """The train's impulses, each dealt at random to one of `kernels` and rung through it,
    circularly (what rings past the end is added at the start): varied ticks rather than
    one tick stamped again and again."""
    n = loop.length
    choice = rng.integers(0, len(kernels), n)
    out = np.zeros(n)
    for k, kernel in enumerate(kernels):
        rung = signal.oaconvolve(np.where(choice == k, train, 0.0), kernel[:n])
        out += rung[:n]
        out[: rung.size - n] += rung[n:]
    return out
