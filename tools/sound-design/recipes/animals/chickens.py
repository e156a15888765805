"""鸡群 chickens: a farmyard flock pottering about, clucking contentedly, scratching in straw.

A hen's cluck is a short, low, dull "buk": a brief voice of the syrinx at 250–450 Hz,
little more than a few tens of milliseconds, muffled by the neck and the closed beak,
in runs of two to six as she goes, each hen in her own pitch. Now and then one breaks
into a cackle: a few quick clucks and then a long, loud, rough "ba-GAWK" whose pitch
climbs, the voice flapping unevenly at that strength. Their feet rake the straw as they
feed: two or three strokes back at a time, a brushing rustle with stalks snapping in
it, and a peck or two on the ground after. The flock is round the listener, a few
metres off to across the yard, against the barn's walls.
"""
import numpy as np
from scipy import signal

from designer.units import callers, events, modulation, noise, scatter, space, voice

SECONDS = 72
SEED = 14
QUALITY = 4

HENS = 8
CLUCK_HZ = (250.0, 450.0)
RUN_GAPS_S = (4.0, 14.0)        # between one hen's runs of clucks
CACKLE_GAPS_S = (22.0, 45.0)    # between cackles anywhere in the flock
SCRATCH_GAPS_S = (2.5, 9.0)     # between one hen's bouts of scratching


def cluck(rng, rate, pitch_hz):
    """One cluck: a brief, dull voice, falling a little."""
    seconds = rng.uniform(0.04, 0.09)
    f0 = voice.contour(rate, seconds, [(0, pitch_hz * rng.uniform(1.0, 1.15)), (1, pitch_hz * rng.uniform(0.8, 0.92))])
    source = voice.glottal(rng, rate, f0, open_quotient=0.6, skew=0.7, jitter=0.03, shimmer=0.1, breath=0.05)
    tract = voice.formants(source, rate, [(rng.uniform(500, 800), 250, 1.0), (rng.uniform(1300, 1800), 350, 0.35)])
    t = np.arange(f0.size) / rate
    loud = np.clip(t / 0.004, 0, 1) * np.exp(-t / (0.4 * seconds)) * np.clip((seconds - t) / 0.008, 0, 1)
    return tract * loud / (np.abs(tract).max() or 1.0)


def gawk(rng, rate, pitch_hz):
    """The cackle's long note: loud and rough, its pitch climbing then breaking off."""
    seconds = rng.uniform(0.3, 0.55)
    f0 = voice.contour(rate, seconds, [(0, pitch_hz * 1.3), (0.25, pitch_hz * rng.uniform(1.6, 1.8)),
                                       (0.85, pitch_hz * rng.uniform(1.9, 2.2)), (1, pitch_hz * 1.6)])
    f0 *= voice.waver(rng, rate, f0.size, 0.03, per_second=25)
    source = voice.glottal(rng, rate, f0, open_quotient=0.45, skew=0.8, jitter=0.04, shimmer=0.18, breath=0.15)
    cycle = (np.cumsum(f0) / rate).astype(int)
    source *= np.where(cycle % 2 == 1, rng.uniform(0.4, 0.7), 1.0)
    tract = voice.formants(source, rate, [(rng.uniform(1000, 1400), 300, 1.0), (rng.uniform(2200, 2800), 400, 0.5),
                                          (3800, 500, 0.15)])
    loud = voice.envelope(rate, seconds, 0.03, 0.05, [(0, 0.6), (0.3, 1.0), (0.9, 0.9), (1, 0.5)])
    return tract * loud / (np.abs(tract).max() or 1.0)


def cackle(rng, rate, pitch_hz):
    """A few quick clucks climbing in strength, then the long note, once or twice."""
    out = np.zeros(int(4.0 * rate))
    at = 0.0
    for _ in range(rng.integers(1, 3)):
        for k in range(rng.integers(2, 5)):
            c = (0.5 + 0.2 * k) * cluck(rng, rate, pitch_hz * 1.2)
            i = int(at * rate)
            out[i:i + c.size] += c
            at += rng.uniform(0.1, 0.16)
        g = 1.2 * gawk(rng, rate, pitch_hz)
        i = int(at * rate)
        out[i:i + g.size] += g[: out.size - i]
        at += g.size / rate + rng.uniform(0.25, 0.5)
    return out[: int((at + 0.1) * rate)]


def scratching(rng, rate):
    """Two or three strokes of a foot raking straw: a brushing rustle, stalks snapping
    in it, and a peck or two on the ground after."""
    out = np.zeros(int(1.6 * rate))
    at = 0.0
    for _ in range(rng.integers(2, 4)):
        length = int(rng.uniform(0.08, 0.15) * rate)
        t = np.arange(length) / length
        brush = signal.sosfilt(signal.butter(2, [1500, 7500], "bandpass", fs=rate, output="sos"),
                               rng.standard_normal(length)) * np.sin(np.pi * t) ** 1.5
        snaps = np.zeros(length)
        hits = rng.integers(0, length, rng.integers(3, 10))
        snaps[hits] = rng.uniform(0.5, 1.5, hits.size) * rng.choice([-1, 1], hits.size)
        snaps = signal.sosfilt(signal.butter(2, [2500, 10000], "bandpass", fs=rate, output="sos"), snaps)
        i = int(at * rate)
        out[i:i + length] += 0.5 * brush + 3.0 * snaps
        at += rng.uniform(0.14, 0.24)
    for _ in range(rng.integers(0, 3)):
        at += rng.uniform(0.1, 0.3)
        width = int(0.01 * rate)
        peck = signal.sosfilt(signal.butter(2, [800, 4000], "bandpass", fs=rate, output="sos"),
                              rng.standard_normal(width) * np.exp(-np.arange(width) / (0.0015 * rate)))
        i = int(min(at, 1.5) * rate)
        out[i:i + width] += 2.0 * peck[: out.size - i]
    return out


def render(loop, rng):
    hens = callers.scattered(rng, HENS, (2.0, 18.0), sides=(-0.9, 0.9), level_db=3.0)
    pitches = rng.uniform(*CLUCK_HZ, HENS)
    scene = callers.Scene(loop)
    for hen, pitch in zip(hens, pitches):
        for start in events.spaced(loop, rng, *RUN_GAPS_S):
            at = start
            for _ in range(rng.integers(1, 7)):
                scene.place(rng.uniform(0.5, 1.0) * cluck(rng, loop.rate, pitch * rng.uniform(0.95, 1.05)), at, hen,
                            near_m=2.0, far_m=60)
                at += rng.uniform(0.18, 0.45)
        feet = callers.Caller(hen.position, hen.distance_m, 0.07 * hen.level)
        for at in events.spaced(loop, rng, *SCRATCH_GAPS_S):
            scene.place(scratching(rng, loop.rate), at, feet, near_m=2.0, far_m=60)
    for at in events.spaced(loop, rng, *CACKLE_GAPS_S):
        who = int(rng.integers(HENS))
        scene.place(cackle(rng, loop.rate, pitches[who]), at, hens[who], near_m=2.0, far_m=60)
    yard = space.room_response(loop.rate, rng, 0.6, bright_rt60_s=0.25, predelay_s=0.012, early=10, early_span_s=0.06)
    out = scene.mix(yard)
    air = noise.band(loop, rng, 60, 6000, channels=2, slope_db_per_octave=-5)
    air *= modulation.positive(modulation.stretch(modulation.wander(loop, rng, 0.03, 0.2, loop.length // 100),
                                                  loop.length), 0.3)
    return out + 0.05 * np.std(out) * air
