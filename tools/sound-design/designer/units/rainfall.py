"""Rain as it falls: how many drops of which sizes land on a surface, how fast, and how
hard each strikes.

Drop sizes follow Marshall and Palmer: N(D) = N0·e^(−ΛD) per cubic metre and millimetre,
N0 = 8000, Λ = 4.1·R^−0.21 mm⁻¹ for a rain rate R in mm/h. A drop falls at its terminal
speed, v(D) = 9.65 − 10.3·e^(−0.6·D) m/s (Atlas, Srivastava and Sekhon 1973), so the drops
that land on a surface are the airborne ones weighted by their speed: big drops land more
often than their share of the air holds.
"""
import numpy as np

N0 = 8000.0  # drops per m³ per mm of diameter


def slope_per_mm(rate_mm_h: float) -> float:
    """Λ of the Marshall–Palmer distribution at a rain rate."""
    return 4.1 * rate_mm_h ** -0.21


def fall_speed(diameter_mm):
    """Terminal speed (m/s) of drops of the given diameters."""
    return np.maximum(9.65 - 10.3 * np.exp(-0.6 * np.asarray(diameter_mm, dtype=float)), 0.0)


def impacts_per_m2_s(rate_mm_h: float, smallest_mm: float = 0.5) -> float:
    """How many drops of at least `smallest_mm` land on a square metre each second: the
    integral of N(D)·v(D) from that size up."""
    lam = slope_per_mm(rate_mm_h)
    d = smallest_mm
    return N0 * (9.65 * np.exp(-lam * d) / lam - 10.3 * np.exp(-(lam + 0.6) * d) / (lam + 0.6))


def landing_diameters(rng: np.random.Generator, count: int, rate_mm_h: float, smallest_mm: float = 0.5,
                      largest_mm: float = 6.0) -> np.ndarray:
    """Diameters (mm) of `count` drops landing on a surface: Marshall–Palmer sizes between
    two bounds, each kept in proportion to its fall speed."""
    lam = slope_per_mm(rate_mm_h)
    top = fall_speed(largest_mm)
    out = np.empty(0)
    while out.size < count:
        u = rng.uniform(0, 1, 2 * count + 16)
        # The exponential truncated to [smallest, largest], by its inverse distribution.
        span = 1 - np.exp(-lam * (largest_mm - smallest_mm))
        d = smallest_mm - np.log(1 - u * span) / lam
        out = np.concatenate([out, d[rng.uniform(0, top, d.size) < fall_speed(d)]])
    return out[:count]


def strength(diameter_mm) -> np.ndarray:
    """How loud an impact is beside a 2 mm drop's: the square root of its kinetic energy
    (mass ∝ D³, energy ∝ D³·v²)."""
    d = np.asarray(diameter_mm, dtype=float)
    return (d / 2.0) ** 1.5 * fall_speed(d) / fall_speed(2.0)


def contact_s(diameter_mm) -> np.ndarray:
    """How long a drop presses on what it hits: about its diameter over its speed, a
    fraction of a millisecond, which sets how high in frequency the strike reaches."""
    d = np.asarray(diameter_mm, dtype=float)
    return d * 1e-3 / np.maximum(fall_speed(d), 0.5)
