"""Organ pipes: a jet of air across a pipe's mouth locks onto the air column's
resonances. An open pipe sounds every harmonic; a stopped pipe (closed at the top)
only the odd ones, softer and hollower. A pipe speaks with a short breathy chiff before
its tone settles, and its wind is never quite steady: the tone wavers a little in
pitch and level, and a faint hiss of the jet rides on it.
"""
import numpy as np
from scipy import signal

OPEN = "open"
STOPPED = "stopped"


def pipe(hz: float, seconds: float, rate: int, rng: np.random.Generator, kind: str = OPEN,
         brightness: float = 1.0, attack_s: float = 0.06, release_s: float = 0.12) -> np.ndarray:
    """One pipe holding its note for `seconds` (after which it dies out over
    `release_s`), unit peak of its tone. `brightness` raises the upper harmonics."""
    length = int((seconds + release_s * 3) * rate)
    t = np.arange(length) / rate
    ks = np.arange(1, int(min(16, 0.45 * rate / hz)) + 1)
    if kind == STOPPED:
        ks = ks[ks % 2 == 1]
    amps = ks ** (-2.0 / brightness)
    if kind == STOPPED:
        amps = amps * np.where(ks == 1, 1.0, 0.35)
    # The wind's slow waver: a few tenths of a percent in pitch, a few percent in level.
    drift = signal.sosfiltfilt(signal.butter(1, 4, fs=rate, output="sos"), rng.standard_normal(length))
    drift /= np.std(drift) or 1.0
    phase = 2 * np.pi * np.cumsum(hz * (1 + 0.0008 * drift)) / rate
    tone = np.zeros(length)
    for k, a in zip(ks, amps):
        # Higher harmonics take a little longer to settle.
        grow = 1 - np.exp(-t / (attack_s * (0.5 + 0.12 * k)))
        tone += a * grow * np.sin(k * phase + rng.uniform(0, 2 * np.pi))
    tone /= amps.sum()
    hold = np.clip((seconds - t) / release_s + 1, 0, 1) ** 2
    tone *= (1 + 0.03 * drift) * hold
    # The chiff: a burst of jet noise around the upper harmonics as the pipe speaks.
    chiff = rng.standard_normal(length) * np.exp(-t / (attack_s * 0.6)) * (1 - np.exp(-t / 0.004))
    band = signal.butter(2, [min(2 * hz, 0.4 * rate), min(8 * hz, 0.45 * rate)], "bandpass", fs=rate, output="sos")
    hiss = signal.sosfilt(band, rng.standard_normal(length)) * hold
    return tone + 0.25 * signal.sosfilt(band, chiff) + 0.01 * hiss
