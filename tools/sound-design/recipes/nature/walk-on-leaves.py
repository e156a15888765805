"""踩落叶 walking on dry leaves: a walker's steps through a deep litter of dry leaves.

The swinging foot brushes the top leaves before it lands; then the load, heel and
forefoot, snaps brittle leaves (sharp, bright crackles, few and heavy-tailed in
strength), crinkles the larger ones (papery, lower) and slides leaf on leaf (a soft
bright rustle of many tiny contacts), which goes on a while as the litter settles. The
deep layer cushions the heel: almost no thump. A wood around, a little breeze.
"""
import numpy as np

from designer.units import footsteps, noise, space

SECONDS = 60
SEED = 23
# Sharp crackles all over the band make this the costliest of the walks: -V5 keeps 16.5 kHz
# and 1.5 MB, where -V4 took 1.8; its texture is cracks, not a steady hiss that would swirl.
QUALITY = 5
AIR = 0.05        # the wood's breeze, against the steps' RMS

DRY_LEAVES = footsteps.Surface(
    grains=(
        # Brittle leaves snapping: sharp broadband cracks, bursty.
        footsteps.Grains(per_step=55, hz=(2000, 12000), cycles=(0.5, 1.5), tail=1.6,
                         load=1.0, shear=0.4, settle=0.5, settle_s=0.12, gain=1.8),
        # Larger leaves crinkling: papery, lower, a few cycles.
        footsteps.Grains(per_step=90, hz=(700, 3000), cycles=(2.0, 5.0), tail=1.8,
                         load=1.0, shear=0.5, settle=0.4, settle_s=0.15, gain=0.7),
        # Leaf sliding on leaf: many faint, bright contacts, lasting as the litter settles.
        footsteps.Grains(per_step=500, hz=(2500, 11000), cycles=(1.0, 3.0), tail=4.0,
                         load=0.6, shear=0.6, settle=0.6, settle_s=0.1, gain=0.3),
    ),
    thud_hz=70, thud=0.06, thud_decay_s=0.05,
    swish=0.25, swish_band=(1800, 9000), swish_s=0.16,
    seconds=1.2,
)


def render(loop, rng):
    steps = footsteps.gait(loop, rng)
    walk = footsteps.walk(loop, rng, steps, DRY_LEAVES, spread=0.08)
    wood = space.room_response(loop.rate, rng, 0.6, bright_rt60_s=0.12, predelay_s=0.008, early=3,
                               early_span_s=0.03)
    out = space.reverberate(loop, walk, wood, wet=0.07)
    breeze = noise.coloured(loop, rng, -6, channels=2, low_hz=40, high_hz=3000)
    return out + AIR * np.std(walk) * breeze
