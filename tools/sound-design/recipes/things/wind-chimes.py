"""风铃 wind chimes: six aluminium tubes on a porch, struck by their clapper as the breeze
gusts.

Each tube is a free–free beam: it rings at partials 1 : 2.756 : 5.404 : 8.933 of its
fundamental, the lowest longest (seconds) and the highest shortest, each a close
doublet (no tube is perfectly round) that beats slowly. The tubes are tuned to a
pentatonic set from A4 to A5, so any two sound well together. The clapper, a wooden
disc hanging in their middle, is pushed by the wind's sail below it: in a gust it
swings and strikes a tube, bounces to a neighbour and back, a cluster of strikes of
its own strengths, each with a dull little knock of wood; in the lulls it hangs still
and the tubes ring out into quiet. A faint breeze moves around the porch.
"""
import numpy as np
from scipy import signal

from designer.units import events, modulation, noise, space

SECONDS = 64
SEED = 3
QUALITY = 2

TUBES_HZ = np.array([440.0, 493.9, 587.3, 659.3, 740.0, 880.0])   # A4 B4 D5 E5 F#5 A5
PARTIALS = np.array([1.0, 2.756, 5.404, 8.933])
# Seconds to fall 60 dB for each partial of the lowest tube; shorter tubes ring a little less.
DECAYS_S = np.array([7.0, 4.0, 1.8, 0.8])
# How loud each partial rings from a strike near the tube's lower end: the end moves in
# every mode alike, and a thin tube radiates the higher ones better (about as frequency).
STRIKE_WEIGHTS = np.array([1.0, 1.5, 1.5, 1.0])
PLACE_SPREAD = 0.35           # how much where the clapper lands changes each partial's share
SPLIT = 0.004                 # a doublet's two halves apart, as a fraction of the partial
CONTACT_S = 0.0004            # the wooden clapper's contact: it takes the top off
STRIKES_PER_S = 4.0           # in a full gust
GUSTS_HZ = (0.05, 0.3)        # how fast the breeze rises and falls
CALM = 0.6                    # the gust (around 1) below which the clapper hangs still
KNOCK = 0.02                  # the clapper's wooden knock, against a strike's ring
REBOUND = 0.5                 # how often a strike is followed by the tube's touch back
NEIGHBOUR = 0.6               # how often the clapper's next strike is the tube beside
TWIST_HZ = (0.2, 1.2)        # how fast the tubes turn on their strings
TWIST_RAD = 1.5               # and how far (RMS)
BREEZE = 0.35                 # the moving air, against the chimes' RMS


def ringer(hz, decay_s, rate):
    """A mode as a two-pole filter: an impulse into it rings as a decaying sine of unit
    amplitude."""
    r = 10 ** (-3 / (decay_s * rate))
    w = 2 * np.pi * hz / rate
    return [np.sin(w)], [1.0, -2 * r * np.cos(w), r * r]


def circular(b, a, x, warm):
    """A filter run round the loop's circle: it first hears the loop's last `warm`
    samples, so a ring from the end carries on over the start."""
    return signal.lfilter(b, a, np.concatenate([x[-warm:], x]))[warm:]


def strikes(loop, rng, gust):
    """When the clapper strikes which tube, and how hard: strikes come at a rate that
    grows with the gust past the calm that cannot swing the clapper, and the clapper
    bounces to a neighbouring tube more often than across."""
    push = np.maximum(gust - CALM, 0.0)
    rate_curve = STRIKES_PER_S * (push / push.max()) ** 1.2
    times = events.modulated(loop, rng, rate_curve)
    index = np.minimum((times / loop.seconds * gust.size).astype(int), gust.size - 1)
    tubes, tube = [], int(rng.integers(TUBES_HZ.size))
    for _ in times:
        tube = (tube + rng.choice([-1, 1])) % TUBES_HZ.size if rng.uniform() < NEIGHBOUR else int(rng.integers(TUBES_HZ.size))
        tubes.append(tube)
    strength = (0.4 + push[index] / push.max()) * rng.lognormal(0, 0.3, times.size)
    tubes = np.array(tubes, dtype=int)
    # Often the tube swings back into the clapper a moment later: a second, weaker touch.
    again = rng.uniform(size=times.size) < REBOUND
    times = np.concatenate([times, (times[again] + rng.uniform(0.008, 0.04, again.sum())) % loop.seconds])
    tubes = np.concatenate([tubes, tubes[again]])
    strength = np.concatenate([strength, strength[again] * rng.uniform(0.15, 0.5, again.sum())])
    return times, tubes, strength


def knock(rng, rate):
    """The clapper's wood meeting the tube: a short dull knock."""
    n = int(0.03 * rate)
    t = np.arange(n) / rate
    out = np.zeros(n)
    for hz, decay in zip(rng.uniform(600, 2400, 3), rng.uniform(0.008, 0.02, 3)):
        out += rng.uniform(0.5, 1) * np.exp(-6.91 * t / decay) * np.sin(2 * np.pi * hz * t)
    return out


def render(loop, rng):
    gust = modulation.positive(modulation.wander(loop, rng, *GUSTS_HZ, loop.length // 100), 0.5)
    gust = modulation.stretch(gust, loop.length)
    times, tubes, strength = strikes(loop, rng, gust)
    at = np.round(times * loop.rate).astype(int) % loop.length
    out = loop.zeros(2)
    warm = int(DECAYS_S.max() * 1.5 * loop.rate)
    # The tubes hang in a ring a couple of metres off: each a little apart in the field.
    places = np.linspace(-0.45, 0.45, TUBES_HZ.size)[rng.permutation(TUBES_HZ.size)]
    for k, hz in enumerate(TUBES_HZ):
        mine = tubes == k
        # A tube bends in two planes at right angles, at two slightly different pitches
        # (the doublet); a strike from angle α sets both swinging, as cos α and sin α.
        angle = rng.uniform(0, 2 * np.pi, mine.sum())
        planes = np.zeros((2, loop.length))
        for ratio, decay, weight in zip(PARTIALS, DECAYS_S, STRIKE_WEIGHTS):
            f = hz * ratio * rng.uniform(0.9995, 1.0005)
            if f * (1 + SPLIT) >= loop.rate / 2:
                continue
            # The contact's force has little left above 1/contact (the smooth bound of a
            # raised-cosine pulse's spectrum).
            soft = 1 / (1 + (f * CONTACT_S) ** 2)
            force = strength[mine] * weight * soft * rng.lognormal(0, PLACE_SPREAD, mine.sum())
            decay_here = decay * (TUBES_HZ[0] / hz) ** 0.5
            for plane, (half, share) in enumerate(zip((-1, 1), (np.cos(angle), np.sin(angle)))):
                pulses = np.zeros(loop.length)
                np.add.at(pulses, at[mine], force * share)
                b, a = ringer(f * (1 + half * SPLIT / 2), decay_here * rng.uniform(0.9, 1.1), loop.rate)
                planes[plane] += circular(b, a, pulses, warm)
        # The tube turns slowly on its string, and each plane radiates its bending as a
        # dipole along its own line: as the tube turns, one fades towards side-on while
        # the other grows, and past side-on each comes back in the opposite phase.
        turn = modulation.wander(loop, rng, *TWIST_HZ, loop.length // 100)
        facing = rng.uniform(0, 2 * np.pi) + TWIST_RAD * modulation.stretch(turn, loop.length)
        out += space.pan(planes[0] * np.cos(facing) + planes[1] * np.sin(facing), places[k])
    clacks = loop.zeros(2)
    for t, k, s in zip(times, tubes, strength):
        loop.add(clacks, space.pan(KNOCK * s * knock(rng, loop.rate), places[k] * 0.5), float(t))
    out += clacks
    porch = space.room_response(loop.rate, rng, 0.7, bright_rt60_s=0.3, predelay_s=0.006, early=6,
                                early_span_s=0.04)
    out = space.reverberate(loop, out, porch, wet=0.2)
    breeze = noise.band(loop, rng, 150, 6000, channels=2, slope_db_per_octave=-3.5) * gust
    return out + BREEZE * np.std(out) * breeze
