"""羊群 sheep: a flock grazing on a hillside, ewes and lambs bleating back and forth.

A bleat is a short, open voice, "baa": the lips part from closed, so the formants leap up
into a wide-open vowel (near 800, 1700 and 2800 Hz), and the voice quavers all through
it, its pitch and loudness shaking some ten times a second, which is what makes a bleat
a bleat rather than a cry. A ewe bleats low, about 180–280 Hz, for most of a second; a
lamb high and thin, 400–650 Hz, shorter and more often, in twos and threes, and now and
then its mother answers. The flock is scattered over the slope above the listener, some
near, most tens of metres off, across the whole field; the hill gives a little echo,
and the wind moves over the grass.
"""
import numpy as np
from scipy import signal

from designer.units import callers, events, modulation, noise, space, voice

SECONDS = 80
SEED = 12
QUALITY = 4

EWES = 9
LAMBS = 4
EWE_HZ = (180.0, 280.0)
LAMB_HZ = (400.0, 650.0)
EWE_GAPS_S = (25.0, 70.0)
LAMB_GAPS_S = (14.0, 34.0)


def bleat(rng, rate, f0_hz, seconds, lamb):
    """One bleat: a quavering voice opening from the lips' closure into a wide vowel,
    its pitch rising a little and falling off at the end."""
    f0 = voice.contour(rate, seconds, [(0, f0_hz * rng.uniform(0.85, 0.95)), (0.15, f0_hz * rng.uniform(1.0, 1.08)),
                                       (0.7, f0_hz * rng.uniform(0.95, 1.05)), (1, f0_hz * rng.uniform(0.8, 0.92))])
    f0 *= voice.waver(rng, rate, f0.size, 0.02)
    # The quaver: the larynx's tension shaking, pitch and loudness together.
    t = np.arange(f0.size) / rate
    quaver_hz = rng.uniform(8.0, 13.0) * (1.2 if lamb else 1.0)
    shake = np.sin(2 * np.pi * quaver_hz * np.cumsum(voice.waver(rng, rate, f0.size, 0.08)) / rate
                   + rng.uniform(0, 2 * np.pi))
    depth = rng.uniform(0.03, 0.06)
    source = voice.glottal(rng, rate, f0 * (1 + depth * shake), open_quotient=rng.uniform(0.45, 0.6), skew=0.72,
                           jitter=0.012, shimmer=0.07, breath=0.08 if lamb else 0.06)
    scale = 1.2 if lamb else 1.0
    # The lips part over the first tenth of a second or so: the formants leap up.
    opening = (np.clip(t / rng.uniform(0.05, 0.12), 0, 1) ** 0.7
               * voice.contour(rate, seconds, [(0, 1), (0.8, 1), (1, 0.7)]))
    tract = voice.formants(source, rate, [
        (scale * (350 + 500 * opening), 160, 1.0),
        (scale * (1200 + 500 * opening), 220, 0.6),
        (scale * rng.uniform(2600, 3000), 300, 0.25),
        (scale * 3900, 400, 0.08),
    ])
    loud = voice.envelope(rate, seconds, rng.uniform(0.02, 0.05), rng.uniform(0.1, 0.25),
                          [(0, 0.7), (0.2, 1.0), (0.7, 0.9), (1, 0.6)])
    loud *= 1 + 1.5 * depth * shake
    return tract * loud / (np.abs(tract).max() or 1.0)


def render(loop, rng):
    ewes = callers.scattered(rng, EWES, (12.0, 120.0), sides=(-0.95, 0.95), level_db=3.0)
    lambs = callers.scattered(rng, LAMBS, (10.0, 80.0), sides=(-0.8, 0.8), level_db=3.0)
    mothers = rng.choice(EWES, LAMBS, replace=False)
    ewe_hz, lamb_hz = rng.uniform(*EWE_HZ, EWES), rng.uniform(*LAMB_HZ, LAMBS)
    scene = callers.Scene(loop)

    def ewe_calls(k, at, count):
        for _ in range(count):
            seconds = rng.uniform(0.6, 1.3)
            scene.place(bleat(rng, loop.rate, ewe_hz[k] * rng.uniform(0.95, 1.05), seconds, False), at, ewes[k],
                        far_m=200)
            at += seconds + rng.uniform(0.5, 2.0)

    for k in range(EWES):
        for at in events.spaced(loop, rng, *EWE_GAPS_S):
            ewe_calls(k, at, int(rng.choice([1, 1, 2])))
    for k in range(LAMBS):
        for start in events.spaced(loop, rng, *LAMB_GAPS_S):
            at = start
            for _ in range(rng.integers(1, 4)):
                seconds = rng.uniform(0.35, 0.8)
                scene.place(bleat(rng, loop.rate, lamb_hz[k] * rng.uniform(0.94, 1.06), seconds, True), at, lambs[k],
                            far_m=200)
                at += seconds + rng.uniform(0.4, 1.5)
            if rng.uniform() < 0.4:
                # The lamb's mother answers.
                ewe_calls(int(mothers[k]), at + rng.uniform(0.5, 2.0), 1)
    hill = space.room_response(loop.rate, rng, 1.0, bright_rt60_s=0.4, predelay_s=0.05, early=8, early_span_s=0.3)
    out = scene.mix(hill)
    wind = noise.band(loop, rng, 120, 5000, channels=2, slope_db_per_octave=-4)
    wind *= modulation.positive(modulation.stretch(modulation.wander(loop, rng, 0.03, 0.3, loop.length // 100),
                                                   loop.length), 0.5)
    return out + 0.08 * np.std(out) * wind
