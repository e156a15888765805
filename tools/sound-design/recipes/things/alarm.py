"""闹钟 alarm: a wind-up twin-bell alarm clock going off on a bedside table, ringing on
and on.

On top of the clock sit two steel bells, tuned a little apart; between them a hammer
on a sprung arm, driven by the alarm's own escapement, swings to and fro some eight
times a second, striking each bell in turn: seventeen blows a second in all. Each
bell rings its partials (a thin dome: about 1 : 2.3 : 3.9 : 5.8), every mode a doublet
that beats, and the hammer's blows keep them ringing. The hammer's arm flexes, so no
blow lands quite on time or with quite the same force, and now and then it chatters
against a bell. The clock's tin case buzzes with every blow and knocks on the table.
The alarm's mainspring unwinds slowly; the blows keep their pace. A small bedroom,
soft with curtains and bedding.
"""
import numpy as np
from scipy import signal

from designer.units import contact, modulation, noise, space

SECONDS = 60
SEED = 14
QUALITY = 4

SWINGS_HZ = 8.5               # the hammer's to-and-fro: each bell is struck this often
BELLS_HZ = (2150.0, 2480.0)
RATIOS = np.array([1.0, 2.28, 3.92, 5.82])
DECAYS_S = np.array([0.6, 0.35, 0.2, 0.12])
WEIGHTS = np.array([1.0, 0.9, 0.7, 0.5])
SPLIT = 0.002                 # a doublet's halves apart, as a fraction of the partial
CONTACT_S = 0.00015           # steel on steel
JITTER_S = 0.0025             # how far a blow lands off its time
CHATTER = 0.12                # how often the hammer bounces back onto the bell
BUZZ = 0.6                    # the tin case's rattle, against a bell's ring
ROOM_WET = 0.25


def mode(force, hz, decay_s, rate):
    """A bell's mode driven by its blows, round the loop's circle (heard twice, the
    second kept)."""
    r = 10 ** (-3 / (decay_s * rate))
    w = 2 * np.pi * hz / rate
    return signal.lfilter([np.sin(w)], [1.0, -2 * r * np.cos(w), r * r], np.concatenate([force, force]))[force.size:]


def blows(loop, rng, first_s):
    """One bell's blows: sample positions and strengths, at the hammer's pace, each off
    its time by the arm's flex, a few bouncing back for a second, lighter touch."""
    count = int(round(SWINGS_HZ * loop.seconds))
    period = loop.seconds / count       # whole swings round the loop
    times = first_s + period * np.arange(count) + rng.normal(0, JITTER_S, count)
    strength = rng.lognormal(0, 0.15, count)
    again = rng.uniform(size=count) < CHATTER
    times = np.concatenate([times, times[again] + rng.uniform(0.002, 0.008, again.sum())])
    strength = np.concatenate([strength, strength[again] * rng.uniform(0.1, 0.35, again.sum())])
    return np.round(times * loop.rate).astype(int) % loop.length, strength


def render(loop, rng):
    rate = loop.rate
    out = loop.zeros(2)
    case = contact.body(rng, 300, 3000, 10, 0.03)
    table = contact.body(rng, 90, 400, 5, 0.05)
    buzz = loop.zeros()
    # The mainspring's pull eases over the loop and back (the loop is a stretch of a
    # long ring): a slow swell of the blows' force, whole cycles round the loop.
    pull = modulation.positive(modulation.wander(loop, rng, 0.02, 0.1, loop.length // 100), 0.08)
    for b, (bell_hz, place) in enumerate(zip(BELLS_HZ, (-0.15, 0.15))):
        at, strength = blows(loop, rng, b / (2 * SWINGS_HZ))
        strength = strength * pull[np.minimum(at // 100, pull.size - 1)]
        ring = np.zeros(loop.length)
        for ratio, decay, weight in zip(RATIOS, DECAYS_S, WEIGHTS):
            hz = bell_hz * ratio
            soft = 1 / (1 + (hz * CONTACT_S) ** 2)
            force = np.zeros(loop.length)
            np.add.at(force, at, strength * weight * soft)
            for half in (-1, 1):
                ring += 0.5 * mode(force, hz * (1 + half * SPLIT / 2), decay * rng.uniform(0.9, 1.1), rate)
        out += space.pan(ring, place)
        for i, s in zip(at, strength):
            rattle = contact.knock(rng, rate, case, 0.0004, 0.04, spread=0.8, phases=2 * np.pi)
            thump = contact.knock(rng, rate, table, 0.002, 0.06, spread=0.5, phases=np.pi)
            loop.add(buzz, s * (rattle + 0.6 * np.pad(thump, (0, max(0, rattle.size - thump.size)))[: rattle.size]),
                     int(i))
    out += space.pan(BUZZ * np.std(out) / (np.std(buzz) or 1) * buzz, 0.0)
    room = space.room_response(rate, rng, 0.35, bright_rt60_s=0.15, predelay_s=0.003, early=7, early_span_s=0.03)
    out = space.reverberate(loop, out, room, wet=ROOM_WET)
    air = noise.coloured(loop, rng, -4.5, channels=2, low_hz=30, high_hz=16000)
    return out + 0.005 * np.std(out) * air
