"""Filters that treat the loop as a circle: the end of the loop is the past of its start."""
import numpy as np
from scipy import signal

from ..loop import Loop


def circular_sos(x: np.ndarray, sos: np.ndarray, warmup: int = 48000) -> np.ndarray:
    """Runs an IIR filter (second-order sections) over `x` (last axis) as a circle: the
    filter first hears the loop's last `warmup` samples, so the state it starts with is
    the one the end leaves."""
    warmup = min(warmup, x.shape[-1])
    padded = np.concatenate([x[..., -warmup:], x], axis=-1)
    return signal.sosfilt(sos, padded, axis=-1)[..., warmup:]


def butter(x: np.ndarray, loop: Loop, kind: str, hz, order: int = 2, warmup: int | None = None) -> np.ndarray:
    """A Butterworth low-, high- or band-pass ('lowpass', 'highpass', 'bandpass')."""
    sos = signal.butter(order, hz, btype=kind, fs=loop.rate, output="sos")
    return circular_sos(x, sos, warmup or loop.rate)


def spectral_shape(x: np.ndarray, loop: Loop, gain) -> np.ndarray:
    """A zero-phase filter of magnitude `gain(frequencies_hz)`, over the loop as a circle."""
    n = x.shape[-1]
    freqs = np.fft.rfftfreq(n, 1 / loop.rate)
    return np.fft.irfft(np.fft.rfft(x, axis=-1) * gain(freqs), n, axis=-1)


def peaking(hz: float, q: float, gain_db: float, rate: int) -> np.ndarray:
    """One peaking biquad (as second-order sections)."""
    a = 10 ** (gain_db / 40)
    w = 2 * np.pi * hz / rate
    alpha = np.sin(w) / (2 * q)
    b = [1 + alpha * a, -2 * np.cos(w), 1 - alpha * a]
    den = [1 + alpha / a, -2 * np.cos(w), 1 - alpha / a]
    return np.array([[*(np.array(b) / den[0]), 1.0, den[1] / den[0], den[2] / den[0]]])


def resonator_sos(hz: float, decay_s: float, rate: int) -> np.ndarray:
    """A two-pole resonance at `hz` whose ring falls by 60 dB in `decay_s`, with unit
    peak gain: a mode of a struck plate, a cavity, a body."""
    r = 10 ** (-3 / (decay_s * rate))
    w = 2 * np.pi * hz / rate
    return np.array([[1 - r, 0.0, -(1 - r), 1.0, -2 * r * np.cos(w), r * r]])


def varying_bandpass(x: np.ndarray, loop: Loop, centre_hz: np.ndarray, q: float | np.ndarray,
                     block: int = 256) -> np.ndarray:
    """A resonant band-pass whose centre (and Q) follow curves over the loop, one set of
    coefficients per block, the filter's state carried across blocks and around the
    circle (the loop is heard twice and the second pass kept)."""
    n = x.shape[-1]
    centres = np.asarray(centre_hz, dtype=float)
    qs = np.broadcast_to(np.asarray(q, dtype=float), centres.shape)
    out = np.zeros_like(x)
    zi = np.zeros(x.shape[:-1] + (2,))
    for turn in range(2):
        for start in range(0, n, block):
            stop = min(n, start + block)
            mid = (start + stop) // 2
            w = 2 * np.pi * min(centres[mid], loop.rate * 0.45) / loop.rate
            alpha = np.sin(w) / (2 * qs[mid])
            a0 = 1 + alpha
            b = np.array([alpha, 0.0, -alpha]) / a0
            a = np.array([1.0, -2 * np.cos(w) / a0, (1 - alpha) / a0])
            y, zi = signal.lfilter(b, a, x[..., start:stop], axis=-1, zi=zi)
            if turn:
                out[..., start:stop] = y
    return out
