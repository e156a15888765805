"""Bubbles in water: each a damped sine at its Minnaert frequency (f ≈ 3 / radius in
metres), its damping from the bubble's size, its pitch rising as it nears the surface
(van den Doel, Physically-based models for liquid sounds, ACM TAP 2005)."""
import numpy as np


def minnaert_hz(radius_m: float) -> float:
    return 3.0 / radius_m


def damping_per_s(hz: float) -> float:
    """Viscous, radiative and thermal losses together, as van den Doel fits them."""
    return 0.043 * hz + 0.0014 * hz ** 1.5


def bubble(radius_m: float, rate: int, rise: float = 0.1, amplitude: float | None = None) -> np.ndarray:
    """One bubble's sound. `rise` is how far its pitch climbs per unit of damping (0 for a
    bubble deep down). Louder for larger bubbles unless `amplitude` is given."""
    hz = minnaert_hz(radius_m)
    d = damping_per_s(hz)
    length = int(min(0.25, 7.0 / d) * rate) + 1
    t = np.arange(length) / rate
    # The instantaneous frequency f(t) = f0 (1 + rise·d·t); its phase is the integral.
    phase = 2 * np.pi * hz * (t + 0.5 * rise * d * t * t)
    envelope = np.exp(-d * t)
    # A bubble forms in about a cycle: its start is a quick fade-in, not a step.
    attack = min(length, max(2, int(rate / hz)))
    envelope[:attack] *= np.sin(np.linspace(0, np.pi / 2, attack)) ** 2
    gain = amplitude if amplitude is not None else (radius_m / 0.003) ** 0.5
    return gain * envelope * np.sin(phase)


def radii(rng: np.random.Generator, count: int, smallest_m: float, largest_m: float, exponent: float = 2.5) -> np.ndarray:
    """Bubble radii from a power law (many small, few large), between two sizes."""
    u = rng.uniform(0, 1, count)
    a, b = smallest_m ** (1 - exponent), largest_m ** (1 - exponent)
    return (a + u * (b - a)) ** (1 / (1 - exponent))
