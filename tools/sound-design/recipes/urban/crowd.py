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

from designer.units import babble, footsteps, modulation, noise, scatter, space

SECONDS = 72
SEED = 8
QUALITY = 5

VOICES = 1.0                  # the murmur's RMS
NEAR_STEPS = 0.16             # the passers-by near enough to be heard step by step
FAR_STEPS = 0.05              # the many farther heels
TOWN = 0.12                   # the rumble beyond the square

PAVING = footsteps.Surface(
    grains=(
        # The heel's hard contact with the stone: a few sharp knocks at once.
        footsteps.Grains(per_step=25, hz=(900, 4500), cycles=(1.0, 2.0), tail=1.8, load=1.0, gain=1.4),
        # Grit under the sole, crushed as it rolls and pushes off.
        footsteps.Grains(per_step=45, hz=(2500, 10000), cycles=(1.0, 2.5), tail=2.5, load=0.3, shear=1.0, gain=0.5),
    ),
    thud_hz=150, thud=0.25, thud_decay_s=0.035, seconds=0.7,
)


def square(rate, rng):
    """The square's answer: façades twenty to fifty metres off, a soft tail of about a
    second and a quarter."""
    return space.room_response(rate, rng, 1.25, bright_rt60_s=0.5, predelay_s=0.03, early=12, early_span_s=0.15)


def passers_by(loop, rng, count):
    """Walkers crossing near the listener, each drifting across the field as they go."""
    out = loop.zeros(2)
    for _ in range(count):
        steps = footsteps.gait(loop, rng, steps_per_second=(1.7, 2.05), bout_s=(8.0, 20.0), pause_s=(2.0, 8.0))
        mono = footsteps.walk(loop, rng, steps, PAVING, spread=0.0).sum(axis=0)
        distance = rng.uniform(2.5, 10.0)
        mono = space.air(mono, loop.rate, distance)
        drift = np.clip(0.8 * modulation.stretch(modulation.wander(loop, rng, 0.01, 0.05, loop.length // 480),
                                                 loop.length), -1, 1)
        angle = (drift + 1) * np.pi / 4
        out += np.stack([np.cos(angle) * mono, np.sin(angle) * mono])
    return out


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
    steps = passers_by(loop, rng, 3)
    steps *= NEAR_STEPS / (np.sqrt(np.mean(steps * steps)) or 1.0)
    heels = far_heels(loop, rng)
    heels *= FAR_STEPS / (np.sqrt(np.mean(heels * heels)) or 1.0)
    walking = space.reverberate(loop, steps + heels, room, wet=0.35)
    town = noise.coloured(loop, rng, -6.0, channels=2, low_hz=25, high_hz=600)
    return VOICES * voices + walking + TOWN * town
