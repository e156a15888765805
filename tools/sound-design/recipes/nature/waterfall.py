"""瀑布 waterfall: a tall fall plunging into its pool, heard from the bank.

Tonnes of water a second strike the pool: a dense, steady roar of countless impacts and
bubbles too many to tell apart, its body from a few hundred hertz to several kilohertz.
Below it the plunge shakes the pool and the rock in a low rumble that churns as masses of
water land; large bubbles driven deep gurgle into it. Over it all the spray: droplets
landing on rock and water, a bright crackle, now and then a heavier splash. The gorge
around returns it all a little.
"""
import numpy as np

from designer.units import bubble_clouds, events, filters, modulation, noise, space

SECONDS = 60
SEED = 3
QUALITY = 4


def roar(loop, rng):
    """The plunge itself: broadband, strongest in its middle, barely moving."""
    def body(f):
        f = np.maximum(f, 1.0)
        return noise.smooth_band(f, 120, 9000, order=1) * (f / 600.0) ** -0.25 / (1 + (f / 5000.0) ** 1.5)

    return noise.spectral(loop, rng, body, channels=2) * modulation.positive(modulation.wander(loop, rng, 0.1, 2.0), 0.05)


def rumble(loop, rng):
    """The pool and the rock shaken below 150 Hz, churning as masses of water land."""
    churn = modulation.positive(modulation.wander(loop, rng, 0.3, 4.0), 0.35)
    return noise.band(loop, rng, 25, 150, channels=2, slope_db_per_octave=-2) * churn


def crackle(loop, rng, per_second, decay_s):
    """Spray landing: bright noise struck by a dense train of tiny impacts, each falling
    within a few milliseconds, their strengths heavy-tailed."""
    strikes = loop.zeros(2)
    for side in strikes:
        at = (events.poisson(loop, rng, per_second) * loop.rate).astype(int)
        np.add.at(side, at, np.minimum(rng.pareto(2.5, at.size), 5.0) + 0.2)
    # Each strike falls exponentially: a one-pole filter over the train, round the circle.
    fall = np.exp(-1 / (decay_s * loop.rate))
    envelope = filters.circular_sos(strikes, np.array([[1.0, 0.0, 0.0, 1.0, -fall, 0.0]]), warmup=loop.rate // 10)
    return noise.band(loop, rng, 2500, 14000, channels=2, slope_db_per_octave=-2) * envelope


def splashes(loop, rng, per_second):
    """Heavier clumps of water striking the rocks: short bursts of broadband noise."""
    out = loop.zeros(2)
    for at in events.poisson(loop, rng, per_second):
        n = int(rng.uniform(0.05, 0.25) * loop.rate)
        burst = rng.standard_normal(n) * np.exp(-np.arange(n) / (n / 4)) * np.minimum(1, np.arange(n) / (0.005 * loop.rate))
        burst = filters.butter(burst, loop, "bandpass", [rng.uniform(300, 900), rng.uniform(5000, 10000)], warmup=1)
        loop.add(out, space.pan(burst * rng.uniform(0.3, 1.0), rng.uniform(-0.8, 0.8)), float(at))
    return out


def render(loop, rng):
    steady = roar(loop, rng)  # its sides independent: a source as wide as the fall
    gurgles = bubble_clouds.scatter(loop, rng, events.poisson(loop, rng, 120), 3e-3, 12e-3, rise=(0.0, 0.2),
                                    level_db=8)
    gorge = space.room_response(loop.rate, rng, 1.4, bright_rt60_s=0.6, predelay_s=0.04, early=10, early_span_s=0.2)
    spray = crackle(loop, rng, 900, 0.0015) + 12.0 * splashes(loop, rng, 2.0)
    direct = 1.0 * steady + 0.55 * rumble(loop, rng) + 0.3 * gurgles + 0.2 * spray
    return space.reverberate(loop, direct, gorge, 0.25)
