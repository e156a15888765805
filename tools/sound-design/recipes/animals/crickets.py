"""蟋蟀 crickets: a summer night's chorus of field crickets in the grass around.

Each male chirps on his own: he closes his wings three to five times in a chirp, 25–35
strokes a second, and every stroke sets his harp ringing at his carrier, a nearly pure
tone between 4 and 5 kHz that sinks a little as the stroke ends. He chirps two to four
times a second, never quite on time, and each has his own carrier, rates and distance:
a couple close by on either side, more across the field, and further off so many that
their chirps blur into a shimmering wash. Under them the still night air, barely moving.
"""
import numpy as np

from designer.units import insects, modulation, noise, space

SECONDS = 64
SEED = 3
QUALITY = 4

# (distance m, position −1…+1) of the crickets heard one by one.
SINGERS = [(2.0, -0.65), (3.0, 0.55), (5, -0.15), (8, 0.85), (11, -0.9), (16, 0.3), (24, -0.45)]
FAR_CHORUS = 20             # crickets far across the field, heard only as a wash
FAR_LEVEL = 0.12            # the wash beside the near crickets' RMS
NIGHT_AIR = 0.05            # the quiet bed beside the near crickets' RMS


def singer(loop, rng):
    """One cricket's chirping, each with his own carrier and rates."""
    return insects.cricket(loop, rng, carrier_hz=rng.uniform(4300, 4900), pulse_hz=rng.uniform(26, 34),
                           chirp_hz=rng.uniform(2.1, 3.8), jitter=rng.uniform(0.05, 0.12),
                           duty=rng.uniform(0.5, 0.7))


def render(loop, rng):
    out = loop.zeros(2)
    for distance, position in SINGERS:
        # Each cricket pauses for breath now and then: his level swells and sinks slowly.
        mood = modulation.positive(modulation.wander(loop, rng, 0.02, 0.1), 0.35)
        out += space.pan(space.air(singer(loop, rng) * mood, loop.rate, distance), position)
    near = np.sqrt(np.mean(out ** 2))
    far = loop.zeros(2)
    for _ in range(FAR_CHORUS):
        far += space.pan(singer(loop, rng), rng.uniform(-1, 1))
    # Far away the field's grass and the ground blur them and take the highest edge off.
    field = space.room_response(loop.rate, rng, 0.9, bright_rt60_s=0.5, predelay_s=0.02, early=6,
                                early_span_s=0.08)
    far = space.reverberate(loop, space.muffle(far, loop, 7000), field, wet=0.8, dry_gain=0.4)
    out += FAR_LEVEL * near * far / np.sqrt(np.mean(far ** 2))
    air = noise.coloured(loop, rng, -6, channels=2, low_hz=30, high_hz=1500)
    out += NIGHT_AIR * near * air
    return space.reverberate(loop, out, field, wet=0.07)
