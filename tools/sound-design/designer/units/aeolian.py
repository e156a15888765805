"""Aeolian tones: the whistle of vortices shed behind a wire, a twig or an edge in the wind.
The wake sheds at f = St·U/d (Strouhal number St ≈ 0.2, wind speed U over the obstacle's
diameter d: 10 m/s over 5 mm ≈ 400 Hz), so the tone glides with every gust. It is not a
pure sine: the vortices' timing and strength jitter, which makes a narrow band round the
shedding frequency, steadier the more regular the wake."""
import numpy as np

from ..loop import Loop
from .modulation import stretch
from .noise import smooth_band, spectral

STROUHAL = 0.2


def shedding_hz(speed_m_s, diameter_m):
    """The frequency vortices leave an obstacle of `diameter_m` at, in a wind of `speed_m_s`."""
    return STROUHAL * np.asarray(speed_m_s) / diameter_m


def tone(loop: Loop, rng: np.random.Generator, hz: np.ndarray, bandwidth_hz: float, purity: float = 0.5) -> np.ndarray:
    """A narrow band following the frequency curve `hz` (sampled evenly over the loop), about
    `bandwidth_hz` wide; `purity` 0 is a band of noise, 1 a steady sine. The curve is
    nudged to a whole number of cycles per loop, so the phase closes at the seam. Unit RMS."""
    n = loop.length
    hz = np.asarray(hz, dtype=float)
    hz = hz if hz.size == n else stretch(hz, n)
    cycles = hz.sum() / loop.rate
    hz = hz * max(1, round(cycles)) / cycles
    phase = 2 * np.pi * (np.cumsum(hz) - hz) / loop.rate
    # The wake's jitter: slow complex noise round the carrier, a band `bandwidth_hz` wide,
    # made at a rate that just holds it and drawn out to the loop's.
    slow = Loop(loop.seconds, max(1, int(min(loop.rate, 16 * bandwidth_hz))))
    jitter = spectral(slow, rng, lambda f: smooth_band(f, 0, bandwidth_hz / 2), channels=2)
    jitter = np.stack([stretch(j, n) for j in jitter])
    real = purity + (1 - purity) * jitter[0]
    imag = (1 - purity) * jitter[1]
    out = real * np.cos(phase) - imag * np.sin(phase)
    return out / (np.sqrt(np.mean(out * out)) or 1.0)
