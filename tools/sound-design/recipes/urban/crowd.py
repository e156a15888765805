"""人群 crowd: an outdoor crowd in a town square.

A murmur of many voices: sixteen people in small groups across the square, from a few
metres to thirty, talking among themselves in turns, now and then laughing, each their
own voice, pitch and pace, none near or clear enough for a word to be made out; the
façades round the square give their talk back as a soft reverberation. Footsteps on the
paving: a few passers-by near enough to be heard step by step (heel, then the grit
under the sole as it rolls and pushes off), and the many farther ones as a light patter
of heels. Beyond the square, the town's low rumble.
"""
import numpy as np

from designer.units import babble, noise, scatter, space, streets

SECONDS = 72
SEED = 8
QUALITY = 5

VOICES = 1.0                  # the murmur's RMS
NEAR_STEPS = 0.16             # the passers-by near enough to be heard step by step
FAR_STEPS = 0.05              # the many farther heels
TOWN = 0.12                   # the rumble beyond the square

def square(rate, rng):
    """The square's answer: façades twenty to fifty metres off, a soft tail of about a
    second and a quarter."""
    return space.room_response(rate, rng, 1.25, bright_rt60_s=0.5, predelay_s=0.03, early=12, early_span_s=0.15)


def far_heels(loop, rng):
    """Many walkers across the square heard only as heels on stone: short knocks at a
    walking crowd's rate, soft and dulled by the distance, each at its own place."""
    count = int(14 * loop.seconds)
    starts = rng.integers(0, loop.length, count)
    width = int(0.02 * loop.rate)
    centre = rng.uniform(1200, 3500, count)[:, None]
    grains = scatter.shaped_noise(rng, count, width, loop.rate,
                                  lambda f: 1 / (1 + ((f + 1) / centre - centre / (f + 1)) ** 2 * 4))
    grains *= scatter.envelope(width, loop.rate, 0.0004, rng.uniform(0.002, 0.006, count))
    grains *= np.exp(rng.normal(0, 0.5, count))[:, None]
    return scatter.lay_pair(loop.length, starts, grains, rng.uniform(-0.95, 0.95, count))


def render(loop, rng):
    room = square(loop.rate, rng)
    voices = babble.crowd(loop, rng, talkers=16, distance_m=(3.5, 30.0), room=room, critical_m=9.0,
                          laughter=0.1, lulls=0.1)
    steps = streets.passers_by(loop, rng, 3)
    steps *= NEAR_STEPS / (np.sqrt(np.mean(steps * steps)) or 1.0)
    heels = far_heels(loop, rng)
    heels *= FAR_STEPS / (np.sqrt(np.mean(heels * heels)) or 1.0)
    walking = space.reverberate(loop, steps + heels, room, wet=0.35)
    town = noise.coloured(loop, rng, -6.0, channels=2, low_hz=25, high_hz=600)
    return VOICES * voices + walking + TOWN * town
