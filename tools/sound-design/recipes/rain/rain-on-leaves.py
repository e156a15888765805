"""雨打树叶 rain on leaves: soft splats on foliage, heavier drips falling from the canopy,
a forest around.

Drops (Marshall–Palmer sizes, a Poisson process following the rain's swells) strike
leaves on every side: each leaf a small light plate on a give-way stalk, so a drop
makes a soft splat, a few milliseconds of wet noise in the band of that leaf's size,
every leaf its own. The leaves near the head are heard one by one; the canopy beyond
them is a patter of thousands. Water gathers on leaf tips and falls as big drops from
the branches, more of them a little after the rain swells (the canopy stores it),
landing on lower leaves or the litter. The forest's trunks and foliage make a diffuse,
reverberant space out of doors.
"""
import numpy as np
from scipy import signal

from designer.units import drop_impacts, events, modulation, noise, space

SECONDS = 70
SEED = 33
QUALITY = 4

RAIN_MM_H = 4.0
NEAR_FOLIAGE_M2 = 2.5      # leaf area within a couple of metres, heard drop by drop
FAR_FOLIAGE_M2 = 10.0      # and beyond, on each of four sides
CANOPY_STORAGE_S = 25.0    # how long the leaves hold the water before it drips
DRIPS_PER_S = 2.5
SPLAT_GAIN, PATTER_GAIN, DRIP_GAIN, HISS_GAIN = 1.0, 0.5, 1.0, 0.08


def rain_rate(loop, rng):
    return RAIN_MM_H * modulation.positive(modulation.wander(loop, rng, 0.006, 0.05, samples=2000), 0.35)


def stored(loop, curve, seconds):
    """The curve as the canopy passes it on: smoothed and late, an exponential memory of
    `seconds`, round the loop's circle."""
    hz = np.fft.rfftfreq(curve.size, loop.seconds / curve.size)
    return np.fft.irfft(np.fft.rfft(curve) / (1 + 2j * np.pi * hz * seconds), curve.size)


def leaf_bank(rate, count=24):
    """Leaves of many sizes: band-passes from the big leaves' 700 Hz to the small ones' 3.5 kHz."""
    centres = np.geomspace(700, 3500, count)
    return [signal.butter(2, [c / 1.6, min(c * 1.6, 0.45 * rate)], "bandpass", fs=rate, output="sos")
            for c in centres]


def splat(rng, rate, bank, softness=1.0):
    """One drop on one leaf: wet noise that rises as the drop spreads and dies as the
    leaf gives way, rung through that leaf's band."""
    t = np.arange(int(rng.uniform(0.008, 0.025) * softness * rate)) / rate
    envelope = (1 - np.exp(-t / 0.0006)) * np.exp(-t / (rng.uniform(0.0015, 0.005) * softness))
    return signal.sosfilt(bank[rng.integers(len(bank))], rng.standard_normal(t.size) * envelope)


def litter_thud(rng, rate):
    """A big drop on the leaf litter: a dull thud and a crackle of the dead leaves."""
    t = np.arange(int(0.05 * rate)) / rate
    thud = rng.standard_normal(t.size) * np.exp(-t / 0.008) * (1 - np.exp(-t / 0.001))
    thud = signal.sosfilt(signal.butter(2, [180, 1400], "bandpass", fs=rate, output="sos"), thud)
    crackle = rng.standard_normal(t.size) * (rng.uniform(0, 1, t.size) < 0.02) * np.exp(-t / 0.015)
    return thud + 0.5 * signal.sosfilt(signal.butter(2, 2000, "highpass", fs=rate, output="sos"), crackle)


def render(loop, rng):
    rain = rain_rate(loop, rng)
    bank = leaf_bank(loop.rate)
    big = drop_impacts.momentum(2.0)

    distance = signal.butter(1, 6000, fs=loop.rate, output="sos")   # air over some metres
    near = loop.zeros(2)
    # Near, the drops of 2 mm and more stand out; the smaller ones join the patter.
    times, sizes = drop_impacts.landings(loop, rng, rain, NEAR_FOLIAGE_M2, smallest_mm=2.0)
    for at, size in zip(times, sizes):
        away = rng.uniform(0.6, 2.5)
        sound = splat(rng, loop.rate, bank) * drop_impacts.momentum(size) / big / away
        loop.add(near, space.pan(sound, rng.uniform(-1, 1)), float(at))

    # The foliage beyond: the same splats by the thousand, a few kinds of leaf per side.
    patter = loop.zeros(2)
    for side in (-0.8, -0.3, 0.3, 0.8):
        times, sizes = drop_impacts.landings(loop, rng, rain, FAR_FOLIAGE_M2, smallest_mm=1.0)
        kind = rng.integers(0, 4, times.size)
        for k in range(4):
            here = kind == k
            far = signal.sosfilt(distance, splat(rng, loop.rate, bank, softness=1.5))
            sound = drop_impacts.heard(loop, times[here], drop_impacts.momentum(sizes[here]) / big, far)
            patter += space.pan(sound, side) / 5

    drips = loop.zeros(2)
    drip_rate = DRIPS_PER_S * np.maximum(stored(loop, rain, CANOPY_STORAGE_S), 0) / RAIN_MM_H
    for at in events.modulated(loop, rng, drip_rate):
        size = rng.uniform(4.5, 6.0)
        if rng.uniform() < 0.6:
            sound = splat(rng, loop.rate, bank[:10], softness=1.6)   # a lower, broader leaf
        else:
            sound = litter_thud(rng, loop.rate)
        sound = space.air(sound, loop.rate, rng.uniform(1.5, 8.0)) * drop_impacts.momentum(size) / big
        loop.add(drips, space.pan(sound, rng.uniform(-1, 1)), float(at))

    hiss = space.widen(loop, rng, noise.band(loop, rng, 600, 10000, slope_db_per_octave=-3.5), 1.0)
    hiss *= modulation.stretch(rain / RAIN_MM_H, loop.length)
    dry = SPLAT_GAIN * near + PATTER_GAIN * patter + DRIP_GAIN * drips + HISS_GAIN * hiss
    forest = space.room_response(loop.rate, rng, 1.3, bright_rt60_s=0.5, predelay_s=0.02, early=12, early_span_s=0.08)
    return space.reverberate(loop, dry, forest, wet=0.45)
