"""Noise made in the frequency domain over the whole loop, so it is periodic in the
loop by construction: its end continues into its start."""
import numpy as np

from ..loop import Loop


def spectral(loop: Loop, rng: np.random.Generator, amplitude, channels: int = 1) -> np.ndarray:
    """Gaussian noise whose amplitude spectrum is `amplitude(frequencies_hz)`, normalised
    to unit RMS. Channels are independent."""
    n = loop.length
    freqs = np.fft.rfftfreq(n, 1 / loop.rate)
    gain = np.asarray(amplitude(freqs), dtype=float)
    gain[0] = 0.0
    out = np.empty((channels, n))
    for c in range(channels):
        spectrum = (rng.standard_normal(freqs.size) + 1j * rng.standard_normal(freqs.size)) * gain
        x = np.fft.irfft(spectrum, n)
        out[c] = x / (np.sqrt(np.mean(x * x)) or 1.0)
    return out[0] if channels == 1 else out


def coloured(loop: Loop, rng: np.random.Generator, slope_db_per_octave: float = 0.0, channels: int = 1,
             low_hz: float = 20.0, high_hz: float | None = None) -> np.ndarray:
    """Noise falling by `slope_db_per_octave` (−3 pink, −6 brown), limited to a band."""
    exponent = slope_db_per_octave / (20 * np.log10(2))
    high = high_hz or loop.rate / 2

    def amplitude(f):
        f = np.maximum(f, 1.0)
        return (f / 1000.0) ** exponent * smooth_band(f, low_hz, high)

    return spectral(loop, rng, amplitude, channels)


def band(loop: Loop, rng: np.random.Generator, low_hz: float, high_hz: float, channels: int = 1,
         slope_db_per_octave: float = 0.0) -> np.ndarray:
    """Noise between two frequencies, with soft edges."""
    return coloured(loop, rng, slope_db_per_octave, channels, low_hz, high_hz)


def smooth_band(f: np.ndarray, low_hz: float, high_hz: float, order: int = 2) -> np.ndarray:
    """A band-pass magnitude with Butterworth-like edges of the given order."""
    f = np.maximum(f, 1e-6)
    lo = 1 / np.sqrt(1 + (low_hz / f) ** (2 * order)) if low_hz > 0 else 1.0
    hi = 1 / np.sqrt(1 + (f / high_hz) ** (2 * order))
    return lo * hi
