"""Measures taken on decoded recordings: where their energy lies, how often things
happen in them, what recurs. Shared by the library's checks and the recipes' facts."""
import functools
import os

import numpy as np
from scipy import signal

from designer import encode, library


@functools.lru_cache(maxsize=8)
def decoded(key: str) -> tuple[np.ndarray, int]:
    """A rendered recipe's file as a gapless decoder gives it back."""
    path = os.path.join(library.DEFAULT_OUT, "sounds", library.library_path(key))
    return encode.decode(path)


def mono(x: np.ndarray) -> np.ndarray:
    return x.mean(axis=0) if x.ndim == 2 else x


def band_energy(x: np.ndarray, rate: int, low_hz: float, high_hz: float) -> float:
    """The fraction of the sound's energy between two frequencies."""
    spectrum = np.abs(np.fft.rfft(mono(x))) ** 2
    freqs = np.fft.rfftfreq(mono(x).size, 1 / rate)
    return float(spectrum[(freqs >= low_hz) & (freqs < high_hz)].sum() / spectrum[freqs > 0].sum())


def centroid_hz(x: np.ndarray, rate: int) -> float:
    """The spectral centroid: where the energy's middle lies."""
    spectrum = np.abs(np.fft.rfft(mono(x))) ** 2
    freqs = np.fft.rfftfreq(mono(x).size, 1 / rate)
    return float((spectrum * freqs).sum() / spectrum.sum())


def envelope(x: np.ndarray, rate: int, low_hz: float | None = None, high_hz: float | None = None,
             step_s: float = 0.005) -> tuple[np.ndarray, float]:
    """The sound's level (RMS) in steps of `step_s`, optionally in one band; returns the
    envelope and its rate in steps per second."""
    y = mono(x)
    if low_hz or high_hz:
        kind, hz = (("bandpass", [low_hz, high_hz]) if low_hz and high_hz else
                    ("highpass", low_hz) if low_hz else ("lowpass", high_hz))
        y = signal.sosfiltfilt(signal.butter(4, hz, btype=kind, fs=rate, output="sos"), y)
    step = max(1, int(step_s * rate))
    usable = y[: y.size // step * step].reshape(-1, step)
    return np.sqrt(np.mean(usable ** 2, axis=1)), rate / step


def onsets(x: np.ndarray, rate: int, low_hz: float | None = None, high_hz: float | None = None,
           rise_db: float = 6.0, gap_s: float = 0.05, step_s: float = 0.005) -> np.ndarray:
    """Times (s) where the level jumps at least `rise_db` above its recent past (the
    previous 50 ms), at least `gap_s` apart: the starts of distinct events."""
    env, env_rate = envelope(x, rate, low_hz, high_hz, step_s)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    past = int(0.05 * env_rate)
    floor = np.array([db[max(0, i - past):i].min() if i else db[0] for i in range(db.size)])
    rising = np.flatnonzero(db - floor >= rise_db)
    starts, last = [], -np.inf
    for i in rising:
        if (i - last) / env_rate >= gap_s:
            starts.append(i / env_rate)
        last = i
    return np.array(starts)


def periodicity(x: np.ndarray, rate: int, low_s: float, high_s: float, low_hz: float | None = None,
                high_hz: float | None = None, step_s: float = 0.002) -> tuple[float, float]:
    """The strongest period (s) of the level between two lengths, and its strength
    (normalised autocorrelation of the envelope, 1 for a strict repetition)."""
    env, env_rate = envelope(x, rate, low_hz, high_hz, step_s)
    env = env - env.mean()
    spectrum = np.fft.rfft(env, 2 * env.size)
    auto = np.fft.irfft(np.abs(spectrum) ** 2)[: env.size]
    auto /= auto[0] or 1.0
    lo, hi = int(low_s * env_rate), int(high_s * env_rate) + 1
    best = lo + int(np.argmax(auto[lo:hi]))
    return best / env_rate, float(auto[best])


def whitened(y: np.ndarray, rate: int, smooth_hz: float = 2.0) -> np.ndarray:
    """The signal with every frequency given equal weight: its spectrum over the loop's
    long-term spectrum (smoothed over `smooth_hz`), so no steady tone outweighs the rest."""
    spectrum = np.fft.rfft(y)
    width = max(1, int(smooth_hz * y.size / rate))
    long_term = np.sqrt(np.convolve(np.abs(spectrum) ** 2, np.ones(width) / width, mode="same"))
    return np.fft.irfft(spectrum / np.maximum(long_term, 1e-12 * long_term.max()), y.size)


def repeated_stretch(x: np.ndarray, rate: int, probe_s: float = 2.0, probes: int = 6) -> float:
    """The highest correlation between a stretch of the loop and any other place in it
    (beyond the stretch itself): near 1 where the loop is tiled or an event's very shape
    comes back, low for a living sound. Taken on the whitened signal: a copy repeats in
    every band, while a long ring (a bell, a bowl, a held chord) is like itself only in its
    own partials and would otherwise read as a copy of itself one period on."""
    y = whitened(mono(x), rate)
    y = signal.sosfilt(signal.butter(2, 200, btype="highpass", fs=rate, output="sos"), y)
    n, width = y.size, int(probe_s * rate)
    worst = 0.0
    for k in range(probes):
        start = int((k + 0.5) * n / probes) % (n - width)
        probe = y[start:start + width]
        corr = np.fft.irfft(np.fft.rfft(y) * np.conj(np.fft.rfft(probe, n)), n)
        # The energy of every stretch of the probe's width, round the circle.
        cumulative = np.concatenate([[0.0], np.cumsum(np.concatenate([y, y[:width]]) ** 2)])
        energy = np.sqrt(np.maximum(cumulative[width:width + n] - cumulative[:n], 0))
        score = np.abs(corr) / (np.maximum(energy, 1e-9) * np.sqrt(np.sum(probe ** 2)))
        score[max(0, start - width):start + width] = 0
        worst = max(worst, float(score.max()))
    return worst
