"""小雨 light rain: distinct drops on leaves, a puddle, soil and a stone step, over a soft bed.

At 1.5 mm/h the drops that land follow Marshall–Palmer sizes weighted by fall speed, as a
Poisson process on each nearby surface in proportion to its area; each strikes as its
surface answers (a soft splat and flap on a leaf, a click and often a rising bubble
"plink" in the puddle, a dull thud in soil, a crisp tick and spray on stone), as loud as
its kinetic energy. Leaf tips drip big drops now and then; the rain further off is a bed.
"""
import numpy as np

from designer.units import bubbles, events, modulation, noise, rainfall, scatter, space

SECONDS = 70
SEED = 11
QUALITY = 4
RATE_MM_H = 1.5

# Nearby surfaces: the area (m²) the listener hears each drop of, how far off it is (m)
# and where it lies from left to right.
LEAVES = dict(area=0.035, distance=(1.4, 4.0), side=(-0.9, 0.9))
PUDDLE = dict(area=0.012, distance=(1.2, 2.5), side=(-0.7, -0.2))
SOIL = dict(area=0.03, distance=(1.2, 3.0), side=(-0.9, 0.9))
STONE = dict(area=0.012, distance=(1.5, 2.5), side=(0.25, 0.8))
DRIP_POINTS = 3
SPRAY_DROPLETS = 3


def landing(loop, rng, surface, rate_curve):
    """Where and how big the drops on one surface are: times, diameters, distances, sides."""
    per_second = rainfall.impacts_per_m2_s(RATE_MM_H) * surface["area"]
    at = events.modulated(loop, rng, per_second * rate_curve)
    count = at.size
    return ((at * loop.rate).astype(int), rainfall.landing_diameters(rng, count, RATE_MM_H),
            rng.uniform(*surface["distance"], count), rng.uniform(*surface["side"], count))


def band(centre, q, distance):
    """Per grain: a soft band round `centre` with quality `q`, dulled by distance."""
    centre, distance = centre[:, None], distance[:, None]
    return lambda f: 1 / (1 + (q * (f / centre - centre / np.maximum(f, 1))) ** 2) / np.sqrt(
        1 + (f / (20000 / (1 + distance / 15))) ** 2)


def leaf_splats(loop, rng, d, r):
    """Drops on leaves: a short splat of the spreading water, and the leaf flapping."""
    n, width = d.size, loop.samples(0.04)
    splat = scatter.shaped_noise(rng, n, width, loop.rate, band(rng.lognormal(np.log(2600), 0.35, n), 1.2, r))
    splat *= scatter.envelope(width, loop.rate, 3e-4, rng.uniform(1.5e-3, 3e-3, n) * (d / 1.5) ** 0.5)
    t = np.arange(width) / loop.rate
    flap = rng.uniform(0.3, 0.6, (n, 1)) * np.sin(2 * np.pi * rng.uniform(140, 420, (n, 1)) * t) \
        * scatter.envelope(width, loop.rate, 1e-3, rng.uniform(0.004, 0.01, n))
    return 2.0 * (splat + flap) * (rainfall.strength(d) / r)[:, None]


def soil_thuds(loop, rng, d, r):
    """Drops on soil and grass: a dull, quickly damped thud."""
    n, width = d.size, loop.samples(0.03)
    grain = scatter.shaped_noise(rng, n, width, loop.rate, band(rng.uniform(500, 1100, n), 0.7, r))
    grain *= scatter.envelope(width, loop.rate, 5e-4, rng.uniform(2e-3, 5e-3, n))
    return 0.5 * grain * (rainfall.strength(d) / r)[:, None]


def stone_ticks(loop, rng, d, r):
    """Drops on a stone step: a crisp tick, then a few droplets of spray landing."""
    n, width = d.size, loop.samples(0.05)
    tick = scatter.shaped_noise(rng, n, width, loop.rate, band(rng.uniform(3500, 7000, n), 0.8, r))
    tick *= scatter.envelope(width, loop.rate, 1e-4, rng.uniform(6e-4, 1.4e-3, n))
    spray = 0
    for _ in range(SPRAY_DROPLETS):
        droplet = scatter.shaped_noise(rng, n, width, loop.rate, band(rng.uniform(5000, 9000, n), 1.0, r))
        spray = spray + droplet * rng.uniform(0.05, 0.2, (n, 1)) * scatter.envelope(
            width, loop.rate, 1e-4, 4e-4, delay_s=rng.uniform(0.004, 0.03, n))
    return 1.5 * (tick + spray) * (rainfall.strength(d) / r)[:, None]


def puddle_drop(loop, rng, d, r):
    """A drop into a puddle: a small click and, for most drops over a millimetre, a bubble
    pinched off under the crater, whose pitch rises as it nears the surface."""
    width = loop.samples(0.002)
    click = rng.standard_normal(width) * np.exp(-np.arange(width) / loop.samples(3e-4)) * 0.25
    if d > 1.0 and rng.uniform() < 0.75:
        radius = np.exp(rng.uniform(np.log(5e-4), np.log(2.2e-3)))
        ring = bubbles.bubble(radius, loop.rate, rise=rng.uniform(0.15, 0.5), amplitude=0.5)
        delay = loop.samples(rng.uniform(0.004, 0.012))
        out = np.zeros(delay + ring.size)
        out[:width] += click
        out[delay:] += ring
    else:
        out = click
    return space.air(out * rainfall.strength(d), loop.rate, r)


def render(loop, rng):
    # The rain thickens and eases a little over the minutes.
    swell = modulation.positive(modulation.wander(loop, rng, 0.01, 0.06, samples=2000), 0.25)
    out = loop.zeros(2)
    for surface, make in [(LEAVES, leaf_splats), (SOIL, soil_thuds), (STONE, stone_ticks)]:
        starts, d, r, side = landing(loop, rng, surface, swell)
        out += scatter.lay_pair(loop.length, starts, make(loop, rng, d, r), side)

    starts, d, r, side = landing(loop, rng, PUDDLE, swell)
    drips = [(events.spaced(loop, rng, 0.8, 3.5), rng.uniform(-0.8, 0.8), rng.uniform(1.2, 3.0))
             for _ in range(DRIP_POINTS)]
    for at, size, distance, position in zip(starts, d, r, side):
        loop.add(out, space.pan(puddle_drop(loop, rng, size, distance), position), int(at))
    for times, position, distance in drips:
        for at in times:
            # A leaf tip lets go of a big drop, which falls too short a way to reach its
            # terminal speed: a plink a little softer than its size would give.
            drop = 0.2 * puddle_drop(loop, rng, rng.uniform(3.5, 5.0), distance)
            loop.add(out, space.pan(drop, position + rng.uniform(-0.05, 0.05)), float(at))

    bed = space.widen(loop, rng, noise.band(loop, rng, 300, 8000, slope_db_per_octave=-3.0), 0.3)
    bed *= modulation.stretch(swell, loop.length)
    out = out + 0.04 * bed
    garden = space.room_response(loop.rate, rng, 0.7, predelay_s=0.015, early_span_s=0.06)
    return space.reverberate(loop, out, garden, wet=0.12)
