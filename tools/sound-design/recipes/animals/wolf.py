"""狼嚎 wolf: a pack howling across a cold, open valley at night.

A howl is a voice held long: the larynx's pulses at a fundamental of 150–780 Hz with a
few weaker harmonics, the mouth rounded so little but the lowest formants pass, gliding
up at the start, wavering on a long plateau and falling away at the end, 1–13 s in all
(a lone howl long, a chorus's howls shorter and broken). One wolf starts; the others
answer from where they are, each at its own pitch, so the chorus is a handful of
voices gliding past one another, some near across the valley, some far up its side. Air
takes the highs off the far ones, and the valley's sides throw every howl back a moment
later, long after it has stopped. Between the choruses, a lone howl now and then, and a
thin cold wind.
"""
import numpy as np
from scipy import signal

from designer.units import callers, events, modulation, noise, space, voice

SECONDS = 100
SEED = 2
QUALITY = 4

PACK = 5
DISTANCES_M = (150.0, 900.0)
PITCH_HZ = (330.0, 560.0)          # each wolf's usual plateau
CHORUS_GAPS_S = (38.0, 62.0)


def howl(rng, rate, plateau_hz, seconds):
    """One howl: a pitch that rises, wavers on its plateau (now and then breaking up a
    step and back) and falls, from a breathy, nearly pure voice."""
    # The rise and a break each take a few tenths of a second at least, however short the howl.
    rise = min(rng.uniform(0.3, 1.3), 0.3 * seconds) / seconds
    points = [(0.0, plateau_hz * rng.uniform(0.55, 0.9)), (rise, plateau_hz * rng.uniform(1.0, 1.12))]
    middle = np.sort(rng.uniform(rise + 0.05, 0.8, 2))
    middle[1] = min(max(middle[1], middle[0] + 0.5 / seconds), 0.86)
    if rng.uniform() < 0.3:
        # A break: the voice flips up and settles back.
        step = rng.uniform(1.15, 1.35)
        points += [(middle[0], plateau_hz * rng.uniform(0.96, 1.04)), ((middle[0] + middle[1]) / 2, plateau_hz * step),
                   (middle[1], plateau_hz * rng.uniform(0.95, 1.02))]
    else:
        points += [(m, plateau_hz * rng.uniform(0.93, 1.07)) for m in middle]
    points += [(0.88, plateau_hz * rng.uniform(0.85, 0.97)), (1.0, plateau_hz * rng.uniform(0.55, 0.8))]
    f0 = voice.contour(rate, seconds, points)
    # No voice holds a glide steady: it wavers a little, slowly and unevenly.
    f0 *= voice.waver(rng, rate, f0.size, 0.025)
    source = voice.glottal(rng, rate, np.minimum(f0, 780), open_quotient=rng.uniform(0.7, 0.85),
                           skew=rng.uniform(0.55, 0.7), jitter=0.007, shimmer=0.04,
                           breath=0.04, vibrato_hz=rng.uniform(4, 6.5), vibrato_depth=rng.uniform(0.002, 0.006))
    # The flow itself, not its kick, dominates a rounded howl: the fundamental strongest.
    pole = np.exp(-2 * np.pi * 350 / rate)
    source = signal.lfilter([1 - pole], [1, -pole], source)
    opening = voice.contour(rate, seconds, [(0, 650), (rise, 900), (0.8, 850), (1.0, 600)])
    tract = voice.formants(source, rate, [(opening, 250, 1.0), (1700, 350, 0.25), (2900, 450, 0.08)])
    sound = 0.6 * source / np.abs(source).max() + tract / np.abs(tract).max()
    # The voice catches breathily before it clears.
    t = np.arange(f0.size) / rate
    entry = rng.uniform(0.15, 0.4)
    hiss = signal.sosfilt(signal.butter(2, [500, 3000], "bandpass", fs=rate, output="sos"),
                         rng.standard_normal(f0.size))
    sound += rng.uniform(0.2, 0.5) * hiss * np.exp(-t / entry)
    loud = voice.envelope(rate, seconds, rng.uniform(0.2, 0.5), rng.uniform(0.5, 1.2),
                          [(0, 0.8), (rise, 1.0), (0.7, rng.uniform(0.8, 1.0)), (1.0, 0.6)])
    return sound * loud


def chorus(loop, rng, scene, pack, plateaus, start):
    """One wolf leads, the others answer within seconds, each howling once or twice."""
    order = rng.permutation(len(pack))
    for k, who in enumerate(order[: rng.integers(3, len(pack) + 1)]):
        at = start + (0.0 if k == 0 else rng.uniform(1.0, 6.0) + 0.8 * k)
        for _ in range(rng.integers(1, 3)):
            seconds = rng.uniform(4.0, 9.0) if k == 0 else rng.uniform(1.5, 6.0)
            plateau = plateaus[who] * rng.uniform(0.92, 1.08)
            scene.place(howl(rng, loop.rate, plateau, seconds), at, pack[who], far_m=300)
            at += seconds + rng.uniform(0.8, 3.0)


def render(loop, rng):
    pack = callers.scattered(rng, PACK, DISTANCES_M, sides=(-0.85, 0.85), level_db=2.0)
    plateaus = rng.uniform(*PITCH_HZ, PACK)
    scene = callers.Scene(loop)
    starts = events.spaced(loop, rng, *CHORUS_GAPS_S)
    for start in starts:
        chorus(loop, rng, scene, pack, plateaus, start)
    # Between choruses a lone wolf howls, long and unbroken.
    for k, start in enumerate(starts):
        gap = (starts[(k + 1) % len(starts)] - start) % loop.seconds or loop.seconds
        who = int(rng.integers(len(pack)))
        scene.place(howl(rng, loop.rate, plateaus[who], rng.uniform(6.0, 11.0)), start + rng.uniform(0.5, 0.65) * gap,
                    pack[who], far_m=300)
    valley = space.room_response(loop.rate, rng, 3.2, bright_rt60_s=1.4, predelay_s=0.12, early=14,
                                 early_span_s=0.9, seconds=4.5)
    out = scene.mix(valley)
    wind = noise.band(loop, rng, 80, 1500, channels=2, slope_db_per_octave=-4)
    wind *= modulation.positive(modulation.stretch(modulation.wander(loop, rng, 0.02, 0.2, loop.length // 100),
                                                   loop.length), 0.5)
    return out + 0.03 * np.std(out) * wind
