"""踩雪 walking in snow: a walker's steps in dry, cold snow.

Each step sinks in: the load, heel then forefoot, compresses the snowpack, whose ice
bonds break in a dense run of small, dull fractures (the porous pack swallows the highs)
that go on as the snow compacts under the weight. Cold grains pressed past one another
catch and let go in a fast train, a squeak whose pitch climbs as the load grows. The
packed snow gives a soft, low thump. A snowy field is hushed and dead: hardly any air
and almost no reflection.
"""
import numpy as np

from designer.units import footsteps, noise, space

SECONDS = 60
SEED = 37
QUALITY = 4
AIR = 0.01        # the hushed field, against the steps' RMS

DRY_SNOW = footsteps.Surface(
    grains=(
        # Ice bonds breaking as the pack compresses: many, even, dull.
        footsteps.Grains(per_step=400, hz=(250, 3200), cycles=(2.0, 5.0), tail=3.5,
                         load=0.7, shear=0.2, settle=1.0, settle_s=0.08, gain=0.6),
        # A few crisper crystal breaks near the surface.
        footsteps.Grains(per_step=60, hz=(2500, 7000), cycles=(1.5, 3.0), tail=2.5,
                         load=1.0, shear=0.3, settle=0.3, settle_s=0.08, gain=0.4),
    ),
    thud_hz=80, thud=0.35, thud_decay_s=0.07,
    squeak_hz=(280.0, 750.0), squeak_band=(700.0, 2600.0), squeak=5.0, squeak_chance=0.75, squeak_s=0.08,
    seconds=1.0,
)


def render(loop, rng):
    steps = footsteps.gait(loop, rng)
    walk = footsteps.walk(loop, rng, steps, DRY_SNOW, spread=0.1)
    field = space.room_response(loop.rate, rng, 0.25, bright_rt60_s=0.08, predelay_s=0.005, early=3,
                                early_span_s=0.02)
    out = space.reverberate(loop, walk, field, wet=0.06)
    hush = noise.coloured(loop, rng, -6, channels=2, low_hz=30, high_hz=2000)
    return out + AIR * np.std(walk) * hush
