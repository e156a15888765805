"""林间风声 wind in the trees: dense leaf rustle swelling and falling as gusts move through a wood.

The sound of a wood in wind is its leaves: thousands of contacts a second, leaf on leaf
and leaf on twig, their rate and force growing steeply with the wind speed. A gust
is a front that crosses the wood, so each tree swells in turn, a few seconds after its
upwind neighbour: the swell travels across the listener. Broadleaf crowns patter in
bright ticks, a conifer hushes smoothly; the far wood is one soft roar, and the nearer
crowns are heard through a little of the wood's own reverberation.
"""
import numpy as np

from designer.units import filters, modulation, noise, shot, space

SECONDS = 70
SEED = 21
QUALITY = 4

GUST_DEPTH = 0.6           # how far the wind speed swings (log scale)
FRONT_SPEED = 6.0          # m/s: how fast a gust crosses the wood
LEAF_CONTACTS_PER_S = 1200  # in one crown at the mean speed
# The crowns heard: pan, distance (m), how far downwind (m), broadleaf (True) or conifer.
TREES = [
    (-0.8, 12, 0, True),
    (-0.35, 20, 14, True),
    (0.1, 9, 26, True),
    (0.55, 28, 38, False),
    (0.85, 15, 50, True),
]


def slow(loop, rng, low_hz, high_hz):
    """A wandering curve of unit RMS, drawn at a thousand points a second."""
    return modulation.stretch(modulation.wander(loop, rng, low_hz, high_hz, loop.length // 48), loop.length)


def crown(loop, rng, speed, broadleaf):
    """One tree's leaves: contacts at a rate and force that climb with the speed. Broadleaf
    ticks are short and bright; a conifer's needles blur into a soft hush."""
    tossing = modulation.positive(slow(loop, rng, 0.8, 4.0), 0.5)     # branches swaying
    flutter = modulation.positive(slow(loop, rng, 4.0, 14.0), 0.5)    # leaves flapping
    rate = LEAF_CONTACTS_PER_S * speed ** 2.5 * tossing * flutter
    if broadleaf:
        kernels = [shot.tick(rng, loop.rate, rng.uniform(0.002, 0.008), rng.uniform(700, 1800),
                             rng.uniform(5000, 11000)) for _ in range(8)]
        return shot.ring(loop, rng, shot.impulses(loop, rng, rate, tail=1.8), kernels) * speed
    hush = noise.band(loop, rng, 900, 7000, slope_db_per_octave=-2)
    return hush * np.sqrt(rate / LEAF_CONTACTS_PER_S) * speed


def render(loop, rng):
    gusts = modulation.positive(0.8 * slow(loop, rng, 0.04, 0.3) + 0.6 * slow(loop, rng, 0.012, 0.04), GUST_DEPTH)
    near = loop.zeros(2)
    for position, distance, downwind, broadleaf in TREES:
        # The front reaches this crown `downwind / FRONT_SPEED` seconds after the first.
        speed = np.roll(gusts, loop.samples(downwind / FRONT_SPEED))
        leaves = space.air(crown(loop, rng, speed, broadleaf), loop.rate, distance)
        near += space.pan(leaves, position)
    # The far wood: every crown upwind and down at once, so its swell is the gusts' average.
    far = np.mean([np.roll(gusts, loop.samples(d / FRONT_SPEED)) for d in range(-40, 90, 10)], axis=0)
    wood = noise.coloured(loop, rng, -4.0, channels=2, low_hz=250, high_hz=5000) * far ** 1.5
    room = space.room_response(loop.rate, rng, 1.2, bright_rt60_s=0.5, predelay_s=0.02)
    out = space.reverberate(loop, near, room, 0.25) + 0.25 * space.widen(loop, rng, wood, 1.0)
    return out
