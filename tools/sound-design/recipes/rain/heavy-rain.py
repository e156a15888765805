"""大雨 heavy rain: a dense, loud downpour, nearly white in the highs, swept by gusts.

At 40 mm/h thousands of drops a second land within a few metres, most of them big
(Marshall–Palmer at that rate): each splash is a few milliseconds of broadband spray,
so together they make a crackling roar that is nearly white from 4 to 20 kHz, over the
wash of all the rain further off. The biggest drops trap bubbles that plonk in the
standing water. Gusts drive sheets of rain across from one side to the other, raising
the rate and the level as they pass.
"""
import numpy as np

from designer.units import bubbles, events, filters, modulation, noise, rainfall, scatter, space

SECONDS = 60
SEED = 23
QUALITY = 4
RATE_MM_H = 40.0

NEAR_AREA_M2 = 1.0           # where single splashes are still told apart
GUST_DEPTH = 0.35            # how far the gusts swing the rain's level (log-amplitude)
SWEEP_S = 2.0                # how long a sheet of rain takes to cross from left to right
BUBBLES_PER_SECOND = 35


def sheet(loop, gust, at, side):
    """The gust's strength at times `at` (s) and sides (−1 left … +1 right): a sheet of
    rain reaches the right side SWEEP_S after the left."""
    delay = SWEEP_S * (side + 1) / 2
    return np.interp((at - delay) % loop.seconds, loop.times(), gust, period=loop.seconds)


def splashes(loop, rng, gust):
    """The near drops: each a pulse on fresh broadband spray, as loud as its energy, at a
    side of its own; thicker where the gust is."""
    per_second = rainfall.impacts_per_m2_s(RATE_MM_H, 1.0) * NEAR_AREA_M2
    at = events.poisson(loop, rng, per_second * gust.max())
    side = rng.uniform(-1, 1, at.size)
    kept = rng.uniform(0, gust.max(), at.size) < sheet(loop, gust, at, side)
    at, side = at[kept], side[kept]
    strength = rainfall.strength(rainfall.landing_diameters(rng, at.size, RATE_MM_H, 1.0))
    starts = (at * loop.rate).astype(int)
    out = loop.zeros(2)
    # Two kinds of splash: crisp ones on hard ground, duller, longer ones into water.
    kind = rng.uniform(0, 1, at.size) < 0.6
    for mine, decay_s, spray in [(kind, 0.0015, noise.band(loop, rng, 900, 22000)),
                                 (~kind, 0.004, noise.band(loop, rng, 250, 20000, slope_db_per_octave=-1.0))]:
        for channel, gain in enumerate([np.cos((side + 1) * np.pi / 4), np.sin((side + 1) * np.pi / 4)]):
            level = scatter.pulses(loop.length, loop.rate, starts[mine], (strength * gain)[mine], decay_s)
            out[channel] += spray * level
    return out


def plonks(loop, rng, gust):
    """Bubbles trapped by the biggest drops in the puddles, each its own size and side."""
    out = loop.zeros(2)
    for at in events.modulated(loop, rng, BUBBLES_PER_SECOND * modulation.stretch(gust, 2000)):
        radius = np.exp(rng.uniform(np.log(7e-4), np.log(3e-3)))
        ring = bubbles.bubble(radius, loop.rate, rise=rng.uniform(0.05, 0.3), amplitude=rng.uniform(0.2, 1.0))
        loop.add(out, space.pan(space.air(ring, loop.rate, rng.uniform(1.5, 6)), rng.uniform(-1, 1)), float(at))
    return out


def render(loop, rng):
    # One gust curve, heard first on the left and a moment later on the right.
    gust_curve = modulation.wander(loop, rng, 0.03, 0.25)
    gust = modulation.positive(gust_curve, GUST_DEPTH)
    lag = loop.samples(SWEEP_S)
    sides = np.stack([gust, np.roll(gust, lag)])

    # The wash of all the rain further off: a diffuse roar, white above a few kHz.
    wash = noise.spectral(loop, rng, lambda f: noise.smooth_band(f, 1200, 21000, order=1), channels=2)
    wash = space.widen(loop, rng, 0.7 * wash.mean(axis=0) + 0.3 * wash[0], 0.5) * sides
    body = noise.band(loop, rng, 80, 2500, channels=2, slope_db_per_octave=-2.0) * sides
    out = 0.5 * wash + 0.7 * body + 0.9 * splashes(loop, rng, gust) + 0.25 * plonks(loop, rng, gust)
    return filters.butter(out, loop, "highpass", 40)
