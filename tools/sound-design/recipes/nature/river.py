"""溪流 stream: a shallow brook running over stones.

Where water tumbles over a stone it traps air: bubbles ring at their Minnaert pitch,
rising as they reach the surface, in bursts that gurgle as the flow surges. A few such
places lie close by, each with its own run of sizes, and many more further up and down
the bank blur into a babble; under them all runs the broadband rush of the turbulence.
"""
import numpy as np

from designer.units import bubble_clouds, events, filters, modulation, noise, space

SECONDS = 64
SEED = 11
QUALITY = 4


def rush(loop, rng):
    """The turbulent flow itself: a broad hump of noise around a kilohertz, surging slowly."""
    def hump(f):
        f = np.maximum(f, 1.0)
        return noise.smooth_band(f, 150, 6000, order=1) * (f / 1000.0) ** -0.4

    flow = noise.spectral(loop, rng, hump, channels=2)
    surge = modulation.positive(modulation.wander(loop, rng, 0.05, 0.4), 0.12)
    return space.widen(loop, rng, flow * surge, 0.8)


def gurgling_stone(loop, rng, side, smallest_mm, largest_mm, bursts_per_second):
    """One place where the water spills over a stone: bursts of bubbles whose rate
    follows the flow's surges, from one side."""
    surges = modulation.positive(modulation.wander(loop, rng, 0.1, 1.5, samples=2000), 0.6)
    times = events.modulated(loop, rng, bursts_per_second * surges / surges.mean())
    bursts = [t + rng.exponential(0.04, 1 + rng.poisson(4)) for t in times]
    times = np.concatenate(bursts) % loop.seconds if bursts else np.zeros(0)
    return bubble_clouds.scatter(loop, rng, times, smallest_mm / 1000, largest_mm / 1000, rise=(0.05, 0.6),
                                 level_db=8, sides=(side - 0.15, side + 0.15))


def render(loop, rng):
    near = sum(gurgling_stone(loop, rng, side, small, large, rate)
               for side, small, large, rate in [(-0.6, 1.5, 6.0, 2.5), (0.1, 0.8, 3.0, 3.5), (0.7, 1.0, 4.5, 2.0)])
    # Bubbles from all along the bank, too many and too far to tell apart.
    far = bubble_clouds.scatter(loop, rng, events.poisson(loop, rng, 220), 0.4e-3, 5e-3, rise=(0.0, 0.4),
                                level_db=10)
    far = filters.butter(far, loop, "lowpass", 5000, order=1)
    # Spray: the tiniest bubbles and droplets bursting where the water breaks, a glitter
    # of ticks too short to hold a pitch.
    spray = bubble_clouds.scatter(loop, rng, events.poisson(loop, rng, 300), 0.15e-3, 0.6e-3, level_db=10)
    return rush(loop, rng) * 0.09 + near * 0.5 + far * 0.18 + spray * 0.5
