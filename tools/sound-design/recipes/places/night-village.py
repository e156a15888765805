"""夜晚村庄 night village: a village asleep on a summer night, heard from a yard.

Crickets chirp in the grass around, each on his own, and a tree cricket trills softly
from a hedge. Far off, every so often, a dog barks a few times: a pulse source with a
quick rise and a falling pitch through the formants of its throat and mouth, coming off
the walls of the houses between; now and then another, further still, answers. A soft
breeze comes and goes in the leaves. Once in a while a door shuts somewhere down the
lane (a latch's click, then the thud of the wooden door in its frame), or someone walks
home along the gravel, their steps passing and fading. Between, the quiet.
"""
import numpy as np

from designer.units import calls, events, footsteps, insects, modal, modulation, noise, rough_voice, space

SECONDS = 74
SEED = 61
# Many crickets at once and the breeze cost an encoder much: -V5 keeps the band and the size.
QUALITY = 5

# (distance m, side) of the crickets heard one by one.
CRICKETS = [(6, -0.6), (9, 0.7), (14, 0.1), (20, -0.9), (28, 0.45)]
LANE = footsteps.Surface(
    grains=(footsteps.Grains(per_step=260, hz=(1500, 8000), cycles=(1.0, 3.0), tail=2.2, load=1.0, shear=0.5,
                             settle=0.3, settle_s=0.06),
            footsteps.Grains(per_step=40, hz=(400, 1800), cycles=(1.5, 4.0), load=1.0, shear=0.6, gain=1.2)),
    thud_hz=90, thud=0.3, thud_decay_s=0.06,
)
# The dogs: their voices' pitch (Hz), distance (m), side, the gaps between the near one's
# bouts (s) and how often the far one answers.
DOGS = (dict(pitch=420, distance=180, side=-0.5, gaps=(22, 40)),
        dict(pitch=520, distance=350, side=0.7, answers=0.6))
LEVELS_DB = dict(crickets=0.0, dogs=-2.0, breeze=-26.0, doors=-6.0, steps=-12.0)


def bark(rng, rate, pitch):
    """One bark: the voice bursting out at a high pitch and falling, harsh with air, the
    mouth opening and closing over it."""
    seconds = rng.uniform(0.1, 0.18)
    f0 = calls.curve([(0, pitch * 1.1), (0.2, pitch * 1.25), (1, pitch * 0.7)], seconds, rate) * rng.uniform(0.95, 1.05)
    voice = rough_voice.source(rng, f0, rate, tilt=0.9, jitter=0.03, shimmer=0.2, subharmonic=0.6, breath=0.7)
    tract = [(rng.uniform(550, 700), 200, 0.0), (rng.uniform(1200, 1500), 300, -3.0), (2600, 500, -9.0)]
    return rough_voice.formants(voice, rate, tract) * calls.swell(seconds, rate, 0.006, 0.6 * seconds)


def barking(rng, rate, pitch):
    """A dog's bout: two to six barks a third of a second or so apart."""
    pieces = []
    for _ in range(int(rng.integers(2, 7))):
        pieces += [bark(rng, rate, pitch) * rng.uniform(0.7, 1.0), np.zeros(int(rng.uniform(0.2, 0.5) * rate))]
    return np.concatenate(pieces)


def door(rng, rate):
    """A door shutting: the latch's bright click, then the door's thud in its frame, the
    panel ringing low for a moment."""
    out = np.zeros(int(0.6 * rate))
    click = modal.modes(rng.uniform(2500, 4000) * np.array([1, 2.76, 5.4]), [0.03, 0.02, 0.01], [1, 0.5, 0.3],
                        rate, 0.05, rng)
    thud = modal.strike(modal.modes(rng.uniform(70, 110) * np.array([1, 1.7, 2.9, 4.3]), [0.25, 0.15, 0.08, 0.05],
                                    [1, 0.6, 0.4, 0.25], rate, 0.5, rng), rate, 0.006)
    gap = int(rng.uniform(0.005, 0.03) * rate)
    out[: thud.size] += 2.0 * thud
    out[gap:gap + click.size] += 0.4 * click
    return out


def walker(loop, rng, at, distance, side, direction):
    """Someone passing along the lane: a dozen steps or so, coming nearer then going
    away, from one side towards the other."""
    out = loop.zeros(2)
    count = int(rng.integers(10, 18))
    pace = rng.uniform(1.7, 2.0)
    for k in range(count):
        u = k / (count - 1)
        step = footsteps.Step(at=0.0, foot=1 if k % 2 else -1, force=rng.lognormal(0, 0.1), toe_s=rng.uniform(0.08, 0.12),
                              push_s=rng.uniform(0.5, 0.58), rise_s=rng.uniform(0.015, 0.025))
        sound, _ = footsteps.footstep(step, LANE, loop.rate, rng)
        # Nearest halfway along the pass.
        near = distance * (1 + 1.5 * (2 * u - 1) ** 2)
        calls.place(loop, out, sound, at + k / pace, near, np.clip(side + direction * (u - 0.5), -1, 1))
    return out


def rms(x):
    return np.sqrt(np.mean(x ** 2)) or 1.0


def render(loop, rng):
    crickets = loop.zeros(2)
    for distance, side in CRICKETS:
        chirps = insects.cricket(loop, rng, rng.uniform(4200, 4900), rng.uniform(26, 34), rng.uniform(2.0, 3.5))
        crickets += space.pan(space.air(chirps, loop.rate, distance), side)
    hedge = insects.trill(loop, rng, rng.uniform(2700, 3000), rng.uniform(45, 55), (6.0, 14.0), (1.0, 4.0))
    crickets += space.pan(space.air(hedge, loop.rate, 12), 0.85) * 0.5
    dogs = loop.zeros(2)
    near, far = DOGS
    for bout in calls.bouts(loop, rng, near["gaps"], (1, 1), (0.1, 0.2)):
        calls.echoing(loop, rng, dogs, barking(rng, loop.rate, near["pitch"]), float(bout[0]), near["distance"],
                      near["side"] + rng.uniform(-0.1, 0.1), 1.4, 0.9, 0.5)
        # Another dog, further off, takes it up a few seconds later now and then.
        if rng.uniform() < far["answers"]:
            calls.echoing(loop, rng, dogs, barking(rng, loop.rate, far["pitch"]), float(bout[0]) + rng.uniform(3, 7),
                          far["distance"], far["side"] + rng.uniform(-0.1, 0.1), 1.4, 1.1, 0.5)
    doors = loop.zeros(2)
    for at in events.spaced(loop, rng, 35, 60):
        calls.echoing(loop, rng, doors, door(rng, loop.rate), at, rng.uniform(40, 90), rng.uniform(-0.9, 0.9),
                      1.0, 0.7, 0.4)
    steps = walker(loop, rng, rng.uniform(0, loop.seconds), 30, rng.uniform(-0.3, 0.3), rng.choice([-1, 1]))
    breeze = noise.band(loop, rng, 100, 3000, channels=2, slope_db_per_octave=-5)
    breeze *= modulation.positive(modulation.wander(loop, rng, 0.02, 0.2), 0.7)
    layers = dict(crickets=crickets, dogs=dogs, breeze=breeze, doors=doors, steps=steps)
    # Each layer set beside the crickets by its share of the loop's energy, the rare
    # ones by their energy while they sound.
    out = loop.zeros(2)
    for name, layer in layers.items():
        out += 10 ** (LEVELS_DB[name] / 20) * layer / rms(layer[:, np.abs(layer).max(axis=0) > 1e-3 * np.abs(layer).max()])
    return out
