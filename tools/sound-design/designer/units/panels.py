"""Thin panels struck all over (a car's roof, a shed's sheet, a lid): their modes, and how
the modes ring when many small blows land at random places on them.

A simply supported rectangular plate of width a and length b has modes (m, n) whose
shape is sin(mπx/a)·sin(nπy/b); flat, it rings at (π/2)·√(D/ρh)·((m/a)² + (n/b)²),
D = E·h³/(12(1 − ν²)). Curved across its width with radius R, it is also stretched as
it bends (Donnell's shallow shell): f² = f_flat² + f_ring²·(k_y²/(k_x² + k_y²))², with
f_ring = √(E/ρ)/(2πR). So its lowest modes are those with many waves across and one
along, from a few tens of hertz up. A mode's ring falls 60 dB in 2.2/(η·f) seconds for a
loss factor η (bare steel about 0.001, a damped car roof with its lining about 0.05).
"""
import numpy as np
from scipy import signal

from ..loop import Loop

STEEL = {"youngs_pa": 200e9, "density_kg_m3": 7850.0, "poisson": 0.29}


def shell_modes(width_m: float, length_m: float, thickness_m: float, radius_m: float | None = None,
                material: dict = STEEL, highest_hz: float = 1500.0, count: int = 40):
    """The panel's lowest modes under `highest_hz` (at most `count`): their frequencies
    (Hz, rising) and orders m (across the width) and n (along the length)."""
    e, rho, nu = material["youngs_pa"], material["density_kg_m3"], material["poisson"]
    bending = np.sqrt(e * thickness_m ** 2 / (12 * (1 - nu ** 2) * rho))
    m, n = np.meshgrid(np.arange(1, 40), np.arange(1, 20), indexing="ij")
    kx2, ky2 = (m / width_m) ** 2, (n / length_m) ** 2
    flat = np.pi / 2 * bending * (kx2 + ky2)
    ring = np.sqrt(e / rho) / (2 * np.pi * radius_m) if radius_m else 0.0
    f = np.sqrt(flat ** 2 + ring ** 2 * (ky2 / (kx2 + ky2)) ** 2)
    order = np.argsort(f, axis=None)
    order = order[f.flat[order] < highest_hz][:count]
    return f.flat[order], m.flat[order], n.flat[order]


def shapes(m: np.ndarray, n: np.ndarray, x: np.ndarray, y: np.ndarray) -> np.ndarray:
    """Each mode's displacement at points (x, y given as fractions 0–1 of width and
    length): points × modes."""
    return np.sin(np.pi * np.outer(x, m)) * np.sin(np.pi * np.outer(y, n))


def mode_sos(hz: float, decay_s: float, rate: int) -> np.ndarray:
    """A mode as a filter: a blow of 1 sets it ringing as cos(2πf·t) falling 60 dB in
    `decay_s`, whatever its frequency, as a struck panel's velocity does."""
    r = 10 ** (-3 / (decay_s * rate))
    w = 2 * np.pi * hz / rate
    return np.array([[1.0, -r * np.cos(w), 0.0, 1.0, -2 * r * np.cos(w), r * r]])


def struck(loop: Loop, times: np.ndarray, blows: np.ndarray, excitation: np.ndarray, freqs: np.ndarray,
           decays_s: np.ndarray, pickups: np.ndarray, rate: int = 8000) -> np.ndarray:
    """The panel's ring under many blows: `blows` (one a drop) landing at `times`, each
    exciting the modes by its row of `excitation` (drops × modes, the mode shapes where
    it lands); `pickups` (listeners × modes) is how much of each mode each listener
    hears. Rendered at the low `rate` its modes need, on the loop's circle (listeners ×
    samples at that rate; `to_loop_rate` brings one or the sum of several to the loop)."""
    low = int(round(loop.seconds * rate))
    at = np.round(np.asarray(times) * rate).astype(np.int64) % low
    out = np.zeros((pickups.shape[0], low))
    warm = min(low, int(rate * 2 * float(np.max(decays_s))) + 1)
    for k, (f, d) in enumerate(zip(freqs, decays_s)):
        force = np.bincount(at, weights=blows * excitation[:, k], minlength=low)
        sos = mode_sos(float(f), float(d), rate)
        ring = signal.sosfilt(sos, np.concatenate([force[-warm:], force]))[warm:]
        out += np.outer(pickups[:, k], ring)
    return out


def to_loop_rate(loop: Loop, low_rate_ring: np.ndarray, rate: int = 8000) -> np.ndarray:
    """A ring rendered at a low `rate` brought to the loop's rate by Fourier resampling,
    which keeps the circle; the top of the low band fades out (from 0.3 to 0.45 of
    `rate`) so no edge of it is heard."""
    spectrum = np.fft.rfft(low_rate_ring, axis=-1)
    hz = np.fft.rfftfreq(low_rate_ring.shape[-1], 1 / rate)
    spectrum *= np.clip((0.45 * rate - hz) / (0.15 * rate), 0, 1) ** 2
    return np.fft.irfft(spectrum, loop.length, axis=-1) * (loop.length / low_rate_ring.shape[-1])
