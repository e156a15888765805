"""篝火 campfire: a wood fire burning low, heard from a couple of metres.

Three layers, as a fire makes them. Turbulent combustion roars low, its flames lapping
at their puffing rate (about 1.5/√D Hz for a fire D metres wide: 2–3 Hz here). Wood
crackles as sap and trapped gas burst through cell walls: short broadband snaps in
bursts as a seam heats, most faint and a few loud (a heavy-tailed strength). Steam and
gas escape in a steady hiss. Now and then a larger pocket pops, and a burnt-through log
settles: a dull knock, a tumble of embers and the flames flaring up for a moment.
"""
import numpy as np
from scipy import signal

from designer.units import events, filters, modal, modulation, noise, space

SECONDS = 66
SEED = 7
QUALITY = 4

FIRE_WIDTH_M = 0.45
CRACKLE_BURSTS_PER_S = 0.9     # seams heating up
CRACKLES_PER_BURST = 7
LONE_CRACKLES_PER_S = 2.5
POPS_PER_S = 0.07
SETTLING_GAPS_S = (22, 38)     # a log settles every half minute or so


def slow(loop, rng, low_hz, high_hz):
    """A wandering curve of unit RMS, drawn at a thousand points a second."""
    return modulation.stretch(modulation.wander(loop, rng, low_hz, high_hz, loop.length // 48), loop.length)


def roar(loop, rng, flare):
    """Low turbulent combustion, its level lapping at the flames' puffing rate."""
    puffing = 1.5 / np.sqrt(FIRE_WIDTH_M)
    lapping = modulation.positive(slow(loop, rng, 0.6 * puffing, 1.6 * puffing), 0.45)
    body = noise.coloured(loop, rng, -6.0, channels=2, low_hz=35, high_hz=500)
    return body * lapping * flare


def hiss(loop, rng, flare):
    """Gas and steam escaping the wood: a steady, faintly breathing high hiss."""
    breath = modulation.positive(slow(loop, rng, 0.05, 0.4), 0.2)
    return noise.band(loop, rng, 2500, 11000, channels=2, slope_db_per_octave=-2) * breath * np.sqrt(flare)


def snap(rng, rate, strength):
    """One crackle: a cell wall bursting, a fraction of a millisecond to a few, bright,
    coloured by the bit of wood that rings with it."""
    length = int(rng.uniform(0.0003, 0.004) * rate) + 8
    t = np.arange(length)
    burst = rng.standard_normal(length) * np.exp(-t / (length / rng.uniform(3, 7)))
    burst[0] += rng.uniform(1.5, 3.0) * rng.choice([-1, 1])
    ring = filters.resonator_sos(rng.uniform(1200, 7000), rng.uniform(0.002, 0.008), rate)
    return strength * (0.6 * burst + 3.0 * signal.sosfilt(ring, burst))


def strengths(rng, count, tail=1.7, cap=20.0):
    """Most crackles faint, a few loud: Pareto strengths."""
    return np.minimum(1 + rng.pareto(tail, count), cap)


def crackles(loop, rng):
    """Bursts of snaps as seams heat, and lone snaps between them, round the fire's width."""
    out = loop.zeros(2)
    times = np.concatenate([events.clustered(loop, rng, CRACKLE_BURSTS_PER_S, CRACKLES_PER_BURST, 0.25),
                            events.poisson(loop, rng, LONE_CRACKLES_PER_S)])
    for at, strength in zip(times, strengths(rng, times.size)):
        loop.add(out, space.pan(snap(rng, loop.rate, strength), rng.uniform(-0.5, 0.5)), float(at))
    return out


def pop(rng, rate):
    """A larger gas pocket bursting: a hard crack with a short hollow knock."""
    crack = snap(rng, rate, 1.0)
    knock = modal.modes(rng.uniform(250, 700) * np.array([1, 2.3, 3.9]), [0.05, 0.03, 0.02],
                        [1, 0.5, 0.3], rate, 0.08, rng)
    out = np.zeros(knock.size + 50)
    out[: crack.size] += 4 * crack
    out[30: 30 + knock.size] += 0.4 * knock
    return out


def settling(loop, rng, rate):
    """A log burnt through drops: a dull knock of wood on wood, then embers tumbling, each
    a small bright clink, over about a second."""
    thud = modal.strike(modal.modes(rng.uniform(70, 140) * np.array([1, 1.6, 2.7, 4.1]),
                                    [0.25, 0.15, 0.08, 0.05], [1, 0.6, 0.4, 0.2], rate, 0.4, rng), rate, 0.012)
    out = np.zeros((2, int(1.8 * rate)))
    out[:, : thud.size] += space.pan(3.0 * thud, rng.uniform(-0.3, 0.3))
    for at in np.sort(rng.exponential(0.3, rng.integers(6, 16))):
        if at > 1.6:
            continue
        clink = modal.modes(rng.uniform(1800, 5500) * np.array([1, 2.76]), [0.03, 0.015], [1, 0.4], rate, 0.04, rng)
        loop.add(out, space.pan(clink * rng.uniform(0.3, 1.0) * np.exp(-at), rng.uniform(-0.5, 0.5)),
                 int(at * rate))
    return out


def render(loop, rng):
    settles = events.spaced(loop, rng, *SETTLING_GAPS_S)
    # After a log settles the flames catch the new air and flare, dying back over seconds.
    t = loop.times()
    flare = np.ones(loop.length)
    for at in settles:
        since = (t - at) % loop.seconds
        flare += 0.8 * (1 - np.exp(-since / 0.4)) * np.exp(-since / 4.0)
    out = roar(loop, rng, flare) + 0.05 * hiss(loop, rng, flare) + 0.5 * crackles(loop, rng)
    for at in events.poisson(loop, rng, POPS_PER_S):
        loop.add(out, space.pan(0.5 * pop(rng, loop.rate), rng.uniform(-0.4, 0.4)), float(at))
    for at in settles:
        loop.add(out, settling(loop, rng, loop.rate), float(at))
    room = space.room_response(loop.rate, rng, 0.5, predelay_s=0.008, early=6)
    return space.reverberate(loop, out, room, 0.12)
