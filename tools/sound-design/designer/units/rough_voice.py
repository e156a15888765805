"""Rough animal voices as source and filter: a train of pulses at the voice's pitch,
made harsh the ways a strained syrinx or larynx is (each cycle early or late, louder or
softer, every other cycle unlike its neighbour so a subharmonic sounds, air rushing
through), then rung through the resonances of the throat and mouth or beak. A crow's
caw, a gull's laughing cry, a frog's croak, a dog's bark are all this with their own
pitch, roughness and resonances."""
import numpy as np
from scipy import signal

from .calls import unsteady


def source(rng: np.random.Generator, f0_hz: np.ndarray, rate: int, tilt: float = 1.0, jitter: float = 0.01,
           shimmer: float = 0.05, subharmonic: float = 0.0, breath: float = 0.0) -> np.ndarray:
    """A pulse train following the pitch trajectory `f0_hz` (Hz per sample): its
    harmonics falling as k^−tilt up to 0.45 of the rate, the pitch wandering fast by
    `jitter` and the level by `shimmer` (fractions), with `subharmonic` of half-pitch
    harmonics (the period doubling of a voice pushed into chaos) and `breath` of noise
    pulsing with the flow. Unit RMS."""
    n = f0_hz.size
    f = np.asarray(f0_hz, dtype=float) * unsteady(rng, n, rate, jitter, 120.0)
    theta = 2 * np.pi * np.cumsum(f) / rate
    top = int(0.45 * rate / max(float(f.max()), 1.0))
    out = np.zeros(n)
    for k in range(1, top + 1):
        out += k ** -tilt * np.sin(k * theta + rng.uniform(0, 2 * np.pi))
    if subharmonic:
        # Half-pitch partials whose strength comes and goes: the voice flipping in and
        # out of period doubling.
        depth = subharmonic * np.clip(unsteady(rng, n, rate, 1.0, 15.0) - 0.5, 0, None)
        for k in range(1, top + 1):
            out += depth * (k - 0.5) ** -tilt * np.sin((k - 0.5) * theta + rng.uniform(0, 2 * np.pi))
    out *= unsteady(rng, n, rate, shimmer, 150.0)
    out /= np.sqrt(np.mean(out * out)) or 1.0
    if breath:
        # Turbulence through the opening glottis: noise loudest at each pulse.
        flow = 0.5 + 0.5 * np.cos(theta)
        out += breath * rng.standard_normal(n) * flow
    return out / (np.sqrt(np.mean(out * out)) or 1.0)


def formants(x: np.ndarray, rate: int, resonances) -> np.ndarray:
    """The source rung through resonances in parallel, each (centre Hz, bandwidth Hz,
    gain dB): the tract's formants. A resonance's bandwidth B sets how long it rings
    (falling 60 dB in about 2.2/B s)."""
    out = np.zeros_like(x, dtype=float)
    for hz, bandwidth, gain_db in resonances:
        if hz >= 0.45 * rate:
            continue
        r = np.exp(-np.pi * bandwidth / rate)
        w = 2 * np.pi * hz / rate
        sos = np.array([[1 - r, 0.0, -(1 - r), 1.0, -2 * r * np.cos(w), r * r]])
        out += 10 ** (gain_db / 20) * signal.sosfilt(sos, x)
    return out
