"""Water along a moving hull. The bow parts the water and its wave breaks a little along
the sides, trapping small bubbles that ring as they form (the chuckle at the bow); the
water shearing past the planks hisses softly; small waves slap the hull's sides and
knock on its hollow. The swish and the bow wave grow with the boat's speed through
the water: the swish's power as the speed², the bubbles the breaking bow wave traps
as its cube, none at rest.
"""
import numpy as np

from ..loop import Loop
from . import bubble_clouds, events, modal, modulation, noise, space


def wash(loop: Loop, rng: np.random.Generator, speed_m_s: np.ndarray, cruising_m_s: float,
         bubbles_per_s: float = 40.0, chuckle: float = 0.3, sides=(-0.8, 0.8),
         swish_hz=(250.0, 3500.0)) -> np.ndarray:
    """The hull's water as a stereo pair, for a speed through the water that follows
    `speed_m_s` (a curve sampled evenly over the loop). At `cruising_m_s` the swish has
    unit RMS and the bow wave entrains `bubbles_per_s` bubbles of 0.6–4 mm along
    `sides`, each at `chuckle` times its natural level; both grow with the speed."""
    relative = np.maximum(np.asarray(speed_m_s, dtype=float) / cruising_m_s, 0.0)
    # The bow wave breaks more and more steeply with speed.
    entrained = bubbles_per_s * relative ** 3
    times = events.modulated(loop, rng, entrained)
    bow = bubble_clouds.scatter(loop, rng, times, 0.0006, 0.004, rise=(0.05, 0.4), level_db=8.0, sides=sides)
    swish = noise.band(loop, rng, *swish_hz, channels=2, slope_db_per_octave=-4)
    swish *= modulation.stretch(relative, loop.length)
    return swish + chuckle * bow


def slap(rng: np.random.Generator, rate: int, hollow_hz: float = 180.0, strength: float = 1.0) -> np.ndarray:
    """A small wave meeting the side: the hollow's knock (the hull's low modes, soft) and
    the water's short splash. Mono, peak about `strength`."""
    knock = modal.strike(modal.modes(hollow_hz * np.array([1.0, 1.7, 2.9]) * rng.uniform(0.92, 1.08, 3),
                                     [0.12, 0.08, 0.05], [1.0, 0.5, 0.25], rate, 0.15, rng), rate, 0.006)
    n = int(rng.uniform(0.04, 0.09) * rate)
    splash = rng.standard_normal(n) * np.exp(-np.arange(n) / (n / 4)) * np.hanning(n) ** 0.3
    splash = np.convolve(splash, np.ones(6) / 6, mode="same")  # water, not grit: the top softened
    out = np.zeros(max(knock.size, n + 200))
    out[: knock.size] += knock
    out[200: 200 + n] += 0.35 * splash
    return strength * out / (np.abs(out).max() or 1.0)


def slaps(loop: Loop, rng: np.random.Generator, per_second: float, hollow_hz: float, sides=(-0.9, 0.9),
          strengths=(0.3, 1.0)) -> np.ndarray:
    """Small waves slapping the hull at random, each at its own side and strength."""
    out = loop.zeros(2)
    for at in events.poisson(loop, rng, per_second):
        sound = slap(rng, loop.rate, hollow_hz * rng.uniform(0.9, 1.1), rng.uniform(*strengths))
        loop.add(out, space.pan(sound, rng.uniform(*sides)), float(at))
    return out
