"""踩碎石 walking on gravel: a walker's steps crunching a gravel path.

Each step's load, heel then forefoot, drives the stones beneath it: hundreds of hard,
short knocks of small stones (bright, a few cycles each) as the load rises and as the sole
grinds at push-off, fewer and duller knocks of larger stones shifting and settling, and a
faint thump of the heel. Outdoors: a quiet, distant murmur of air and a little reflection
off the ground.
"""
import numpy as np

from designer.units import footsteps, noise, space

SECONDS = 60
SEED = 11
# Dense crunching costs an encoder as much as rain does: -V4 keeps 17 kHz and the size.
QUALITY = 4
AIR = 0.015       # the open air's distant low murmur, against the steps' RMS

GRAVEL = footsteps.Surface(
    grains=(
        # Small stones knocking one another: hard contacts, broad and bright.
        footsteps.Grains(per_step=420, hz=(1800, 10000), cycles=(1.0, 3.0), tail=2.2,
                         load=1.0, shear=0.5, settle=0.3, settle_s=0.06),
        # Larger stones shifting under the sole: fewer, lower, louder.
        footsteps.Grains(per_step=70, hz=(500, 2200), cycles=(1.5, 4.0), tail=2.0,
                         load=1.0, shear=0.7, settle=0.4, settle_s=0.1, gain=1.3),
    ),
    thud_hz=95, thud=0.25, thud_decay_s=0.06,
)


def render(loop, rng):
    steps = footsteps.gait(loop, rng)
    walk = footsteps.walk(loop, rng, steps, GRAVEL, spread=0.1)
    ground = space.room_response(loop.rate, rng, 0.35, bright_rt60_s=0.1, predelay_s=0.004, early=5,
                                 early_span_s=0.02)
    out = space.reverberate(loop, walk, ground, wet=0.06)
    air = noise.coloured(loop, rng, -6, channels=2, low_hz=30, high_hz=2500)
    return out + AIR * np.std(walk) * air
