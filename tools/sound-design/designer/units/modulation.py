"""Slow random curves that wander as gusts, swells and moods do, periodic in the loop:
each is a sum of components with a whole number of cycles per loop."""
import numpy as np

from ..loop import Loop


def wander(loop: Loop, rng: np.random.Generator, low_hz: float, high_hz: float, samples: int | None = None) -> np.ndarray:
    """A smooth random curve of zero mean and unit RMS whose changes lie between `low_hz`
    and `high_hz` (0.05–0.5 Hz for gusts), periodic in the loop. `samples` gives its
    length (the loop's by default)."""
    n = samples or loop.length
    cycles = np.arange(n // 2 + 1)
    hz = cycles / loop.seconds
    weight = ((hz >= low_hz) & (hz <= high_hz)).astype(float)
    if not weight.any():
        # A band narrower than one cycle per loop: the nearest whole number of cycles.
        weight[max(1, int(round((low_hz + high_hz) / 2 * loop.seconds)))] = 1.0
    # Falling towards faster changes, as gusts and swells do.
    weight /= np.maximum(hz, low_hz or 1e-3)
    spectrum = (rng.standard_normal(cycles.size) + 1j * rng.standard_normal(cycles.size)) * weight
    curve = np.fft.irfft(spectrum, n)
    return curve / (np.sqrt(np.mean(curve * curve)) or 1.0)


def positive(curve: np.ndarray, depth: float) -> np.ndarray:
    """A gain around 1 that swings with a unit curve, never below zero: exp(depth·curve)."""
    return np.exp(depth * curve)


def stretch(curve: np.ndarray, length: int) -> np.ndarray:
    """A periodic curve resampled to `length` samples, periodic still."""
    x = np.arange(length) * curve.size / length
    return np.interp(x, np.arange(curve.size + 1), np.append(curve, curve[0]))
