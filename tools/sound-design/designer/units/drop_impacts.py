"""Raindrops striking a surface: how many land on it each second, how big they are, how
hard each one hits, and the train of blows a surface feels.

Drop sizes follow Marshall–Palmer, N(D) = N0·e^(−ΛD) per m³ per mm with N0 = 8000 and
Λ = 4.1·R^−0.21 mm⁻¹ (R the rain rate in mm/h). A drop falls at its terminal speed,
v(D) = 9.65 − 10.3·e^(−0.6·D) m/s (Atlas, Srivastava & Sekhon 1973), so the drops that
land on a surface are N(D)·v(D) per m² per second: the fast big ones count more than
in the air. A drop's blow is its momentum, m·v ∝ D³·v; its contact lasts about D/v,
a fraction of a millisecond, so what is heard is how the surface answers it.
"""
import numpy as np
from scipy import signal

from ..loop import Loop

N0_PER_M3_MM = 8000.0


def slope_per_mm(rain_mm_h):
    """Marshall–Palmer's Λ for a rain rate: heavier rain has relatively more big drops."""
    return 4.1 * np.maximum(rain_mm_h, 1e-3) ** -0.21


def fall_speed(diameter_mm):
    """Terminal speed (m/s) of a drop of this diameter (mm)."""
    return np.maximum(9.65 - 10.3 * np.exp(-0.6 * np.asarray(diameter_mm, dtype=float)), 0.0)


def momentum(diameter_mm):
    """A drop's momentum at impact (kg·m/s): water's mass of a sphere times its speed."""
    d = np.asarray(diameter_mm, dtype=float) * 1e-3
    return 1000.0 * np.pi / 6 * d ** 3 * fall_speed(diameter_mm)


def landing_per_m2_s(rain_mm_h: float, smallest_mm: float = 0.5, largest_mm: float = 6.0) -> float:
    """Drops between two sizes that land on a square metre each second."""
    d = np.linspace(smallest_mm, largest_mm, 512)
    density = N0_PER_M3_MM * np.exp(-slope_per_mm(rain_mm_h) * d) * fall_speed(d)
    return float(np.sum((density[1:] + density[:-1]) / 2 * np.diff(d)))


def landings(loop: Loop, rng: np.random.Generator, rain_mm_h: np.ndarray, area_m2: float,
             smallest_mm: float = 0.5, largest_mm: float = 6.0) -> tuple[np.ndarray, np.ndarray]:
    """The drops that land on `area_m2` over the loop while the rain rate follows the
    curve `rain_mm_h` (sampled evenly over the loop): their times (s) and diameters (mm).
    A Poisson process thinned from the heaviest moment's rate; each drop's size drawn
    from that moment's Marshall–Palmer slope, weighted by fall speed."""
    curve = np.asarray(rain_mm_h, dtype=float)
    rates = np.array([landing_per_m2_s(r, smallest_mm, largest_mm) for r in curve]) * area_m2
    peak = float(rates.max())
    # Rejection by fall speed keeps about half the candidates: draw enough for it.
    candidates = np.sort(rng.uniform(0, loop.seconds, rng.poisson(peak * loop.seconds * 1.0)))
    index = np.minimum((candidates / loop.seconds * curve.size).astype(int), curve.size - 1)
    times = candidates[rng.uniform(0, peak, candidates.size) < rates[index]]
    lam = slope_per_mm(curve[np.minimum((times / loop.seconds * curve.size).astype(int), curve.size - 1)])
    sizes = np.empty(times.size)
    todo = np.arange(times.size)
    top = float(fall_speed(largest_mm))
    while todo.size:
        # Exponential truncated to [smallest, largest], then kept in proportion to speed.
        u = rng.uniform(0, 1, todo.size)
        span = 1 - np.exp(-lam[todo] * (largest_mm - smallest_mm))
        d = smallest_mm - np.log(1 - u * span) / lam[todo]
        keep = rng.uniform(0, top, todo.size) < fall_speed(d)
        sizes[todo[keep]] = d[keep]
        todo = todo[~keep]
    return times, sizes


def train(loop: Loop, times: np.ndarray, weights: np.ndarray) -> np.ndarray:
    """The blows as a signal: each drop's weight at its sample, on the loop's circle."""
    at = np.round(np.asarray(times) * loop.rate).astype(np.int64) % loop.length
    return np.bincount(at, weights=weights, minlength=loop.length).astype(float)


def heard(loop: Loop, times: np.ndarray, weights: np.ndarray, response: np.ndarray) -> np.ndarray:
    """The blows as a surface answers them: the train convolved with the surface's short
    response to one blow (its last samples ringing over the loop's start)."""
    blows = train(loop, times, weights)
    out = signal.oaconvolve(blows, response)
    ring = out[loop.length:]
    out = out[: loop.length]
    out[: ring.size] += ring
    return out
