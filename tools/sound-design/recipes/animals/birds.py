"""鸟鸣 birds: a spring dawn chorus at the edge of a wood.

Several species sing at once, each its own song from its own perch. A songbird's syrinx
makes a nearly pure tone swept fast in pitch, so every song is a phrase of trajectories:
a fluty caroller's low glides ending in a twitter; a small bird's loud, fast trills high
up; a two-note "tee-chu" repeated; a rattling trill that falls and speeds up into a
flourish; a thin, wavering warble; soft chips from the bushes, and a dove cooing low far
off. Each bird sings again every few seconds, never the same rendition twice; the near
ones a dozen metres away, others across the clearing, their highs taken by the air and
their songs ringing in the trees. Under them the quiet morning air.
"""
import numpy as np

from designer.units import birdsong as bs
from designer.units import calls, events, modulation, noise, space

SECONDS = 72
SEED = 21
QUALITY = 4

CAROLLER = bs.Species((
    bs.Whistle(((0, 1900), (0.4, 2400), (1, 2150)), 0.22),
    bs.Gap(0.06),
    bs.Whistle(((0, 2600), (0.5, 2100), (1, 1800)), 0.28, wobble=(18, 0.02)),
    bs.Gap(0.07),
    bs.Sometimes(bs.Whistle(((0, 1700), (0.3, 2300), (1, 2000)), 0.35), 0.6),
    bs.Gap(0.08),
    bs.Sometimes(bs.Trill(bs.Whistle(((0, 6500), (1, 4800)), 0.03, level=0.5), (3, 7), 22, drift=0.1), 0.7),
), pitch_spread=0.06, tempo_spread=0.12)

TRILLER = bs.Species((
    bs.Trill(bs.Whistle(((0, 7600), (1, 5600)), 0.02), (8, 14), 24),
    bs.Gap(0.05),
    bs.Trill(bs.Whistle(((0, 4800), (0.5, 6400), (1, 5200)), 0.03), (6, 10), 18, drift=-0.05),
    bs.Gap(0.04),
    bs.Sometimes(bs.Trill(bs.Whistle(((0, 8200), (1, 6800)), 0.015), (12, 20), 32, fade=0.6), 0.6),
    bs.Whistle(((0, 5000), (1, 7200)), 0.08),
))

TEACHER = bs.Species((
    bs.Trill((bs.Whistle(((0, 5600), (1, 5300)), 0.09), bs.Gap(0.04),
              bs.Whistle(((0, 5000), (1, 3600)), 0.1)), (3, 6), 3.6),
), pitch_spread=0.04)

RATTLER = bs.Species((
    bs.Trill(bs.Whistle(((0, 5400), (1, 3400)), 0.035), (7, 12), 11, drift=-0.25, accelerate=0.7),
    bs.Gap(0.03),
    bs.Trill(bs.Whistle(((0, 4200), (1, 3000)), 0.05), (2, 4), 8),
    bs.Gap(0.02),
    bs.Whistle(((0, 2800), (0.35, 6200), (1, 2600)), 0.25),
))

WARBLER = bs.Species((
    bs.Whistle(((0, 6000), (0.5, 7500), (1, 5200)), 0.25, wobble=(45, 0.06)),
    bs.Gap(0.09),
    bs.Whistle(((0, 3800), (1, 4700)), 0.18, wobble=(30, 0.05)),
    bs.Gap(0.06),
    bs.Sometimes(bs.Whistle(((0, 7000), (0.6, 4300), (1, 4700)), 0.3, wobble=(55, 0.04)), 0.7),
), pitch_spread=0.08)

CHIP = bs.Species((bs.Whistle(((0, 7600), (1, 5800)), 0.035, attack=0.1, release=0.5),))

DOVE = bs.Species((
    bs.Whistle(((0, 520), (0.3, 610), (1, 560)), 0.4, attack=0.3, release=0.4),
    bs.Gap(0.3),
    bs.Whistle(((0, 560), (0.2, 640), (1, 540)), 0.7, attack=0.2, release=0.5),
    bs.Gap(0.25),
    bs.Trill(bs.Whistle(((0, 580), (1, 520)), 0.3, attack=0.3, release=0.5), (2, 3), 1.7),
), pitch_spread=0.02, harmonics=(1.0, 0.25, 0.08))

# Each bird: its species, its own pitch, gaps between its songs (s), distance (m), side.
BIRDS = [
    (CAROLLER, 1.0, (4, 9), 14, -0.55),
    (CAROLLER, 0.9, (5, 11), 45, 0.7),
    (TRILLER, 1.0, (7, 12), 11, 0.45),
    (TRILLER, 1.06, (9, 15), 60, -0.7),
    (TEACHER, 1.0, (6, 11), 20, -0.15),
    (TEACHER, 1.05, (8, 14), 55, -0.85),
    (RATTLER, 1.0, (7, 12), 26, 0.2),
    (RATTLER, 0.95, (8, 14), 70, 0.9),
    (WARBLER, 1.0, (3, 7), 32, 0.85),
    (WARBLER, 1.08, (4, 9), 50, -0.35),
    (DOVE, 1.0, (9, 15), 80, -0.4),
]
CHIPS_PER_S = 0.8
LEVELS = {id(DOVE): 2.5, id(CHIP): 0.4}   # a dove's low coo carries; a chip is soft
BED = 0.12        # the morning air beside the birds' RMS


def render(loop, rng):
    out = loop.zeros(2)
    for species, pitch, gaps, distance, side in BIRDS:
        for at in events.spaced(loop, rng, *gaps):
            rendition = bs.song(rng, species, loop.rate, pitch) * rng.uniform(0.6, 1.0)
            rendition *= LEVELS.get(id(species), 1.0)
            # A bird turns on its perch: its place wanders a little from song to song.
            calls.place(loop, out, rendition, at, distance * rng.uniform(0.9, 1.1), side + rng.uniform(-0.1, 0.1))
    for at in events.poisson(loop, rng, CHIPS_PER_S):
        chip = bs.song(rng, CHIP, loop.rate, rng.uniform(0.85, 1.15)) * LEVELS[id(CHIP)]
        calls.place(loop, out, chip, at, rng.uniform(8, 30), rng.uniform(-1, 1))
    wood = space.room_response(loop.rate, rng, 1.4, bright_rt60_s=0.6, predelay_s=0.02, early=10,
                               early_span_s=0.12)
    out = space.reverberate(loop, out, wood, wet=0.22)
    level = np.sqrt(np.mean(out ** 2))
    air = noise.coloured(loop, rng, -5, channels=2, low_hz=40, high_hz=6000)
    air *= modulation.positive(modulation.wander(loop, rng, 0.03, 0.2), 0.3)
    return out + BED * level * air
