"""寺庙 temple: a temple's courtyard while the monks chant in the hall.

Through the hall's open doors comes the sutra: low men's voices in unison on a few
pitches (a reciting tone, the step below it at each phrase's end, the one above now
and then), one syllable to each knock of the wooden fish, whose hollow "tok" keeps a
steady beat under it; a breath between phrases while the beat goes on. The voices are
source–filter models, nine singers each a few cents apart and a little early or late,
so the unison shimmers; the hall is wood, hangings and seated monks, and rings for
about a second. In
the courtyard, stone paving between wooden buildings, open to the sky, the great bronze
bell in its pavilion is struck with a wooden beam: a deep hum with the
shell's higher ring modes (near 1 : 2.8 : 5.4 : 8.8 : 12.9), each a close pair that beats
slowly, the hum lasting most of a minute. Birds call from the eaves and the trees, and
a breeze stirs the leaves.
"""
import numpy as np
from scipy import signal

from designer.loop import Loop
from designer.units import bells, birdsong as bs, chant, events, modal, modulation, noise, rooms

SECONDS = 90
SEED = 5
QUALITY = 5

BEATS = 162                         # the wooden fish's knocks a loop: 108 a minute
COURTYARD = rooms.Room((32, 26, 9), walls={"wood": 0.4, "plaster": 0.4, "open": 0.2}, floor="stone",
                       ceiling="open")
HALL = rooms.Room((20, 14, 9), walls={"wood panel": 0.6, "plaster": 0.1, "curtain": 0.3},
                  floor={"wood": 0.6, "people": 0.4}, ceiling="wood panel")
LISTENER = (15.0, 19.0, 1.6)        # before the hall's steps, a few metres from its doors
HALL_DOOR = (10.0, 13.4, 1.8)       # in the hall's own frame, where its sound leaves it
DOOR_IN_COURTYARD = (16.0, 25.6, 2.0)
BELL_AT = (5.0, 5.0, 3.0)
CHANT_RATE = 16000
BELL_RATE = 12000
# The reciting tone, the step below it that ends a phrase, and the one above.
RECITING_HZ, BELOW_HZ, ABOVE_HZ = 110.0, 98.0, 123.47
FISH_HZ = 700.0                     # the hollow of a fish a foot long
BELL_HZ = 86.0                      # a great bell of a metre and a half: its hum
VOWELS = ("a", "o", "u", "e", "i", "ə")
VOWEL_ODDS = (0.26, 0.22, 0.16, 0.14, 0.1, 0.12)
ONSETS = ("", "n", "s", "t")
ONSET_ODDS = (0.35, 0.3, 0.2, 0.15)
CHANT, FISH, BELL, BIRDS, BREEZE = 10.0, 5.0, 2.0, 0.15, 0.0012


def beat_times(loop, rng):
    """The knocks: a steady hand, each a few milliseconds off the beat."""
    period = loop.seconds / BEATS
    return (np.arange(BEATS) * period + rng.normal(0, 0.006, BEATS)) % loop.seconds, period


def sutra(rng, beats, period):
    """Phrases of 8–14 syllables, one on each knock, a knock or two of breath between:
    on the reciting tone, a phrase sometimes opening from the step below or touching
    the step above, always closing on the step below, its last syllable held."""
    syllables, k = [], int(rng.integers(0, 3))
    while k < BEATS - 9:
        length = int(min(rng.integers(8, 15), BEATS - k - 2))
        for i in range(length):
            hz = RECITING_HZ
            if i == 0 and rng.uniform() < 0.4:
                hz = BELOW_HZ
            elif 2 < i < length - 3 and rng.uniform() < 0.08:
                hz = ABOVE_HZ
            elif i >= length - 2:
                hz = BELOW_HZ
            held = 1.6 if i == length - 1 else 0.85
            syllables.append(chant.Syllable(float(np.sort(beats)[k + i]), held * period, hz,
                                            str(rng.choice(VOWELS, p=VOWEL_ODDS)),
                                            str(rng.choice(ONSETS, p=ONSET_ODDS))))
        k += length + int(rng.integers(1, 3))
    return syllables


def knock(rng, rate):
    """The wooden fish struck by its mallet: the hollow's resonance and the carved
    body's few modes, short-lived, and the click of the mallet's wooden core."""
    f0 = FISH_HZ * rng.uniform(0.99, 1.01)
    ring = modal.modes(f0 * np.array([1.0, 2.13, 3.4, 5.2]), [0.035, 0.02, 0.014, 0.01],
                       np.array([1.0, 0.6, 0.4, 0.2]) * rng.uniform(0.8, 1.2, 4), rate, 0.25, rng)
    tok = modal.strike(ring, rate, 0.0006)
    click = rng.standard_normal(int(0.002 * rate)) * np.hanning(int(0.002 * rate))
    tok[: click.size] += 0.6 * click
    return rng.uniform(0.85, 1.0) * tok


def the_hall(loop, rng, beats, period):
    """The chant and the fish as they reach the open doors: the monks in rows before
    the altar, the fish beside it, all in the hall's own acoustics. Made at the voices'
    rate (nothing in the hall has much above 4 kHz) and brought up to the loop's."""
    hall_loop = Loop(loop.seconds, CHANT_RATE)
    syllables = sutra(rng, beats, period)
    scene = rooms.Scene(hall_loop, HALL, rng, HALL_DOOR)
    sung = chant.voices(rng, CHANT_RATE, syllables, loop.seconds + 2, singers=9, groups=3)
    scene.add(CHANT * sung / 9, 0, (10.0, 6.0, 1.0))
    fish = hall_loop.zeros()
    for at in beats:
        hall_loop.add(fish, knock(rng, CHANT_RATE), float(at))
    scene.add(FISH * fish, 0, (10.5, 8.5, 0.8))
    heard = scene.render().mean(axis=0)
    # Brought up round the circle: the resampler hears the loop's end before its start.
    factor, pad = loop.rate // CHANT_RATE, CHANT_RATE // 10
    up = signal.resample_poly(np.concatenate([heard[-pad:], heard, heard[:pad]]), factor, 1)
    return up[pad * factor: -pad * factor]


def great_bell(loop, rng, scene):
    """A blow now and then: the bell's hum and ring modes, near a minute long."""
    bell = bells.cast(bells.TEMPLE, rng, cents=10.0)
    for at in events.spaced(loop, rng, loop.seconds, loop.seconds):
        ring = bells.strike(bell, BELL_HZ, BELL_RATE, rng, 60.0, BELL * rng.uniform(0.85, 1.0))
        scene.add(signal.resample_poly(ring, loop.rate // BELL_RATE, 1), float(at), BELL_AT)


# Two birds of the courtyard's trees: a sparrow's chirps, and a bulbul's liquid phrase.
CHIRPER = bs.Species((
    bs.Trill(bs.Whistle(((0, 4200), (0.4, 5200), (1, 3600)), 0.05), (2, 6), 5.5, drift=0.04),
), pitch_spread=0.05, tempo_spread=0.2)
WHISTLER = bs.Species((
    bs.Whistle(((0, 1800), (0.5, 2500), (1, 2200)), 0.16),
    bs.Gap(0.04),
    bs.Whistle(((0, 2900), (1, 2000)), 0.12),
    bs.Gap(0.05),
    bs.Sometimes(bs.Whistle(((0, 2300), (0.3, 3100), (1, 2600)), 0.2, wobble=(25, 0.02)), 0.6),
), pitch_spread=0.05, tempo_spread=0.1)


def birds(loop, rng, scene):
    for species, place, gaps in [(CHIRPER, (28.0, 2.0, 8.5), (2.5, 9.0)), (CHIRPER, (4.0, 22.0, 8.5), (4.0, 14.0)),
                                 (WHISTLER, (22.0, 24.0, 10.0), (6.0, 18.0))]:
        pitch = rng.uniform(0.95, 1.05)
        for at in events.spaced(loop, rng, *gaps):
            song = bs.song(rng, species, loop.rate, pitch) * rng.uniform(0.6, 1.0)
            scene.add(BIRDS * song, float(at), place)


def render(loop, rng):
    beats, period = beat_times(loop, rng)
    scene = rooms.Scene(loop, COURTYARD, rng, LISTENER)
    scene.add(the_hall(loop, rng, beats, period), 0, DOOR_IN_COURTYARD)
    great_bell(loop, rng, scene)
    birds(loop, rng, scene)
    out = scene.render()
    # A breeze in the leaves beyond the walls, all around.
    gust = modulation.positive(modulation.wander(loop, rng, 0.03, 0.3), 0.5)
    breeze = noise.band(loop, rng, 900, 7000, channels=2, slope_db_per_octave=-3) * gust
    return out + BREEZE * breeze
