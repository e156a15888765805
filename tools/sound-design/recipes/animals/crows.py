"""乌鸦 crows: a few crows calling to one another across open fields.

A caw is a strained, noisy voice: the syrinx pushed so hard its pulses come unevenly,
every other one unlike the last (a growling subharmonic) and air rasping through, its
pitch near 500 Hz rising a little and falling, rung through the throat and the open bill,
which put its energy between 1 and 2 kHz. Each caw lasts a tenth of a second to nearly
half of one; a crow gives them in bouts of two to five, then falls silent for a while,
and the others answer from their own places in the field, near and far. Wind moves
softly over the stubble; the field gives back little but a short, dull echo from a line
of trees.
"""
import numpy as np

from designer.units import calls, modulation, noise, rough_voice, space

SECONDS = 80
SEED = 17
QUALITY = 4


def caw(rng, rate, pitch, length_s, rasp):
    """One caw: the harsh source through its contour and the bill's resonances; the bill
    opens as the caw sounds, so the resonances rise a little and fall back."""
    peak = rng.uniform(0.2, 0.45)
    f0 = calls.curve([(0, pitch * rng.uniform(0.85, 0.95)), (peak, pitch * rng.uniform(1.05, 1.15)),
                      (1, pitch * rng.uniform(0.8, 0.9))], length_s, rate)
    voice = rough_voice.source(rng, f0, rate, tilt=0.8, jitter=0.04 * rasp, shimmer=0.2 * rasp,
                               subharmonic=0.8 * rasp, breath=0.5 * rasp)
    opening = rng.uniform(0.95, 1.08)
    tract = [(1250 * opening, 350, 0.0), (1800 * opening, 450, -2.0), (2900 * opening, 700, -9.0),
             (650, 250, -10.0)]
    out = rough_voice.formants(voice, rate, tract)
    return out * calls.swell(length_s, rate, 0.015, 0.35 * length_s)


def bout(rng, rate, crow):
    """A bout of two to five caws, each a little different, the last often longer."""
    count = int(rng.integers(2, 6))
    pieces = []
    for k in range(count):
        length = rng.uniform(*crow["length"]) * (1.3 if k == count - 1 and rng.uniform() < 0.5 else 1.0)
        pieces.append(caw(rng, rate, crow["pitch"] * rng.uniform(0.96, 1.04), min(length, 0.42), crow["rasp"]))
        pieces.append(np.zeros(int(rng.uniform(0.18, 0.45) * rate)))
    return np.concatenate(pieces[:-1]) * rng.uniform(0.7, 1.0)


# Each crow: its pitch (Hz), how harsh it is, its caws' lengths (s), gaps between its
# bouts (s), distance (m) and side.
CROWS = [
    dict(pitch=520, rasp=1.0, length=(0.18, 0.32), gaps=(9, 20), distance=35, side=-0.6),
    dict(pitch=470, rasp=1.2, length=(0.22, 0.38), gaps=(10, 24), distance=60, side=0.5),
    dict(pitch=560, rasp=0.8, length=(0.12, 0.25), gaps=(12, 26), distance=90, side=-0.1),
    dict(pitch=500, rasp=1.1, length=(0.2, 0.35), gaps=(14, 30), distance=150, side=0.85),
    dict(pitch=540, rasp=0.9, length=(0.15, 0.3), gaps=(14, 30), distance=220, side=-0.9),
]


def render(loop, rng):
    out = loop.zeros(2)
    for crow in CROWS:
        for times in calls.bouts(loop, rng, crow["gaps"], (1, 1), (0.1, 0.2)):
            calls.echoing(loop, rng, out, bout(rng, loop.rate, crow), float(times[0]),
                          crow["distance"] * rng.uniform(0.85, 1.15), crow["side"] + rng.uniform(-0.1, 0.1),
                          0.6, 0.25 + crow["distance"] / 400, 0.3)
    level = np.sqrt(np.mean(out ** 2))
    wind = noise.coloured(loop, rng, -4, channels=2, low_hz=40, high_hz=5000)
    wind *= modulation.positive(modulation.wander(loop, rng, 0.04, 0.3), 0.4)
    return out + 0.12 * level * space.widen(loop, rng, wind)
