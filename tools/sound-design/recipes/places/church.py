"""教堂 church: a large stone church, nearly empty, and its very long reverberation.

A nave of 40 × 18 × 17 m: stone walls and vault, tall windows, a few hangings, wooden
pews on a stone floor. Its reverberation is Eyring's for that volume and lining, near
six seconds in the middle of the band, longer low (stone takes almost nothing from the
lows) and shorter high, where the air of a hall this size absorbs. Every sound is
heard through it from where it is made: the direct sound, the early reflections off
the nearest walls and floor (image sources), and the slow diffuse decay. A visitor
walks the aisles in hard shoes and stops to look; someone coughs a few pews away; a
pew creaks as someone shifts on it; the organist in the west gallery plays a few soft
chords on a stopped flute, the nave blurring each into the next. Across the square a tower's bell is swung for a few
strokes, its partials (hum, prime, tierce, quint, nominal) coming in muffled through
the walls and wavering with the swing and the air between. Beneath it all, the town's
low murmur through the stone and the hall's own hush.
"""
import numpy as np
from scipy import signal

from designer.loop import Loop
from designer.units import bells, creaks, footsteps, modulation, noise, people, pipes, rooms

SECONDS = 96
SEED = 3
QUALITY = 5

NAVE = rooms.Room((40, 18, 17), walls={"stone": 0.72, "glass": 0.14, "curtain": 0.14},
                  floor={"stone": 0.45, "wood": 0.4, "carpet": 0.15}, ceiling={"stone": 0.85, "wood panel": 0.15})
LISTENER = (15.0, 7.5, 1.2)       # seated in a pew, facing the altar end (x = 0)
AISLES_Y = (9.0, 2.0)             # the centre aisle and a side aisle
BELL_RATE = 12000                 # the bell comes through stone: nothing of it above 3 kHz
BELL_PRIME_HZ = 207.0             # a large bell: nominal near 415 Hz, hum near 104 Hz
TOLLS = 6
TOLL_GAP_S = 2.9
BELL = 0.4                        # the bell, beside a footstep, as it comes through the wall
SWING_M = 1.2                     # how far the bell's mouth travels towards and away
TURBULENCE_M = 0.6                # how much the air across the square stretches its path
# A slow phrase of soft chords on a stopped flute (odd harmonics, hollow), in D minor
# to a D major close, its voices moving so that no note sounds through all of it.
CHORDS = ((146.83, 220.0, 293.66, 349.23), (116.54, 174.61, 233.08, 349.23), (98.0, 196.0, 293.66, 466.16),
          (110.0, 164.81, 277.18, 440.0), (87.31, 174.61, 261.63, 349.23), (116.54, 196.0, 293.66, 392.0),
          (110.0, 196.0, 329.63, 554.37), (73.42, 185.0, 293.66, 440.0))
CHORD_S = 1.5
ORGAN = 0.7                       # the organ, beside a footstep
BED_DB = -42.0                    # the town's murmur (RMS), against the loop's loudest peak

# Hard heels on stone: a few sharp knocks as the heel lands and the sole slaps down,
# a little scuff as it pushes off.
STONE = footsteps.Surface(
    grains=(
        footsteps.Grains(per_step=10, hz=(1800, 6500), cycles=(2.0, 5.0), tail=3.0, load=1.0, shear=0.15),
        footsteps.Grains(per_step=4, hz=(500, 1400), cycles=(3.0, 7.0), tail=3.0, load=1.0, gain=0.8),
    ),
    thud_hz=130, thud=0.35, thud_decay_s=0.03, seconds=0.8,
)


def walk(loop, rng, scene):
    """Bouts of slow steps along an aisle, the walker stopping for a while between them."""
    steps = footsteps.gait(loop, rng, steps_per_second=(1.45, 1.75), bout_s=(6.0, 13.0), pause_s=(9.0, 24.0))
    bouts, current = [], [steps[0]]
    for previous, step in zip(steps, steps[1:]):
        if step.at - previous.at > 1.5:
            bouts.append(current)
            current = []
        current.append(step)
    bouts.append(current)
    for k, bout in enumerate(bouts):
        aisle = AISLES_Y[k % 2] + rng.uniform(-0.4, 0.4)
        start, end = rng.uniform(4, 37, 2)
        for i, step in enumerate(bout):
            x = start + (end - start) * i / max(len(bout) - 1, 1)
            sound, lead = footsteps.footstep(step, STONE, loop.rate, rng)
            where = (round(x * 2) / 2, aisle + 0.15 * step.foot, 0.05)
            scene.add(sound, int(round(step.at * loop.rate)) - lead, where)


def toll(loop, rng, scene, at):
    """The tower's bell, swung: the clapper strikes at each end of the swing, and the
    bell's mouth swinging towards and away from the church (a metre or so either way)
    raises and lowers its level and pitch a little on every swing. Heard through the
    west wall."""
    n = int((TOLLS * TOLL_GAP_S + 25) * BELL_RATE)
    ringing = np.zeros(n)
    bell = bells.cast(bells.CHURCH, rng)
    for k in range(TOLLS):
        i = int(k * (TOLL_GAP_S + rng.normal(0, 0.05)) * BELL_RATE)
        blow = bells.strike(bell, BELL_PRIME_HZ, BELL_RATE, rng, 24.0, BELL * rng.uniform(0.7, 1.0))
        ringing[i:i + blow.size] += blow[: n - i]
    t = np.arange(n) / BELL_RATE
    # A full swing strikes twice; a heavy bell swings on long after the ringer lets go,
    # slowly dying down.
    reach = SWING_M * np.exp(-np.maximum(t - TOLLS * TOLL_GAP_S, 0) / 15)
    swing = np.sin(np.pi * t / TOLL_GAP_S)
    # Across the square the air's turbulence makes the way longer and shorter by up to
    # a millisecond and the level waver by a decibel or two, never periodically.
    gusts = modulation.stretch(modulation.wander(Loop(n / BELL_RATE, BELL_RATE), rng, 0.1, 1.0, n // 100), n)
    delay = (reach * swing + TURBULENCE_M * gusts) / rooms.SPEED_OF_SOUND
    flicker = modulation.positive(modulation.stretch(
        modulation.wander(Loop(n / BELL_RATE, BELL_RATE), rng, 0.1, 1.0, n // 100), n), 0.2)
    ringing = np.interp(t - delay, t, ringing) * (1 + 0.25 * swing * reach / SWING_M) * flicker
    # Through stone and the west door's wood: only the lows and middles come in.
    ringing = signal.sosfilt(signal.butter(2, 1100, fs=BELL_RATE, output="sos"), ringing)
    up = signal.resample_poly(ringing, loop.rate // BELL_RATE, 1)
    scene.add(up, at, (39.8, 9.0, 9.0))


def organ_chords(loop, rng, scene, at):
    """A few soft chords, the notes they share held over, the swell box opening and
    closing on them."""
    span = len(CHORDS) * CHORD_S
    total = np.zeros(int((span + 1.0) * loop.rate))
    for hz in sorted({note for chord in CHORDS for note in chord}):
        held = [k for k, chord in enumerate(CHORDS) if hz in chord]
        # Each run of chords that keeps the note is one held note.
        runs = np.split(held, np.flatnonzero(np.diff(held) > 1) + 1)
        for run in runs:
            start, length = run[0] * CHORD_S, len(run) * CHORD_S
            tone = pipes.pipe(hz, length, loop.rate, rng, pipes.STOPPED, brightness=0.8, attack_s=0.08)
            i = int(start * loop.rate)
            total[i:i + tone.size] += rng.uniform(0.8, 1.0) * tone[: total.size - i]
    t = np.arange(total.size) / loop.rate
    swell = 0.55 + 0.45 * np.sin(np.pi * np.clip(t / span, 0, 1))
    scene.add(ORGAN * total * swell, at, (38.5, 9.0, 10.0))


def render(loop, rng):
    scene = rooms.Scene(loop, NAVE, rng, LISTENER)
    walk(loop, rng, scene)
    # The bell and the organ at opposite sides of the loop, never over each other.
    bell_at = rng.uniform(0, loop.seconds)
    toll(loop, rng, scene, bell_at)
    organ_chords(loop, rng, scene, (bell_at + loop.seconds * rng.uniform(0.42, 0.58)) % loop.seconds)
    for at, place in zip(np.sort(rng.uniform(0, loop.seconds, 2)), [(25.0, 13.0, 1.2), (8.0, 3.0, 1.2)]):
        fit = people.coughing_fit(rng, loop.rate, int(rng.integers(1, 4)), rng.uniform(130, 200))
        scene.add(0.5 * fit, float(at), place)
    for at, place in zip(events_apart(loop, rng, 3), [(16.0, 9.5, 0.5), (22.0, 4.0, 0.5), (11.0, 12.0, 0.5)]):
        scene.add(0.12 * creaks.creak(rng, loop.rate, rng.uniform(0.4, 0.9)), float(at), place)
    out = scene.render()
    # The town outside, through a metre of stone: a faint, low, slowly moving murmur;
    # and the hall's own hush of air.
    bed = noise.coloured(loop, rng, -6.0, channels=2, low_hz=30, high_hz=400)
    bed *= modulation.positive(modulation.wander(loop, rng, 0.02, 0.2), 0.3)
    bed += 0.25 * noise.coloured(loop, rng, -4.5, channels=2, low_hz=100, high_hz=5000)
    return out + 10 ** (BED_DB / 20) * np.abs(out).max() * bed / np.sqrt(np.mean(bed ** 2))


def events_apart(loop, rng, count):
    """`count` moments spread round the loop, none within a tenth of it of another."""
    return (rng.uniform(0, loop.seconds) + np.arange(count) * loop.seconds / count
            + rng.uniform(-0.1, 0.1, count) * loop.seconds) % loop.seconds
