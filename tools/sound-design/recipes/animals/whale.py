"""鲸鸣 whale: humpbacks singing in the open sea, heard under water.

A humpback's song is made of units, each a sound of the larynx pushed by recycled air:
long low moans (80–300 Hz, rich in harmonics, gliding slowly), whoops that sweep up
several-fold in a second, high clear cries up to a few kilohertz that waver, and low
grunting pulse trains. Units follow one another in a phrase of some ten to fifteen
seconds, and the singer repeats its phrase again and again, never quite the same: each
unit's pitch, length and glide drift a little every time. Two whales sing, one nearer,
one far off on the other side. Under water the sound carries kilometres with little lost
but the spreading, and the sea's surface and bottom return it over and over, so every
unit rings on for seconds; beneath it all, the ocean's low murmur and the hiss of far
waves.
"""
import numpy as np
from scipy import signal

from designer.units import callers, modulation, noise, space, voice

SECONDS = 96
SEED = 21
QUALITY = 5

# The two singers: (side, distance m, level, their phrase's units as (kind, base Hz)).
SINGERS = [
    (-0.45, 400.0, 1.0, [("moan", 130), ("moan", 115), ("whoop", 180), ("cry", 900), ("grunt", 90), ("whoop", 220)]),
    (0.6, 1500.0, 1.0, [("cry", 1400), ("moan", 160), ("whoop", 260), ("moan", 140), ("cry", 700)]),
]


def moan(rng, rate, base_hz):
    """A long low unit, gliding slowly up and down, harmonics through wide formants."""
    seconds = rng.uniform(1.5, 3.5)
    f0 = voice.contour(rate, seconds, [(0, base_hz * rng.uniform(0.9, 1.05)), (rng.uniform(0.3, 0.6),
                                       base_hz * rng.uniform(1.05, 1.35)), (1, base_hz * rng.uniform(0.75, 0.95))])
    f0 *= voice.waver(rng, rate, f0.size, 0.02, per_second=2)
    source = voice.glottal(rng, rate, f0, open_quotient=0.6, skew=0.65, jitter=0.006, shimmer=0.04, breath=0.02)
    tone = voice.formants(source, rate, [(rng.uniform(300, 500), 250, 1.0), (rng.uniform(900, 1300), 400, 0.4)])
    return tone * voice.envelope(rate, seconds, 0.3, 0.6, [(0, 0.7), (0.4, 1.0), (1, 0.7)])


def whoop(rng, rate, base_hz):
    """An upsweep: the pitch climbing two- to fourfold, faster at the end."""
    seconds = rng.uniform(0.7, 1.5)
    top = base_hz * rng.uniform(2.0, 4.0)
    f0 = base_hz * (top / base_hz) ** (np.linspace(0, 1, int(round(seconds * rate))) ** rng.uniform(1.3, 2.0))
    f0 *= voice.waver(rng, rate, f0.size, 0.01, per_second=4)
    source = voice.glottal(rng, rate, f0, open_quotient=0.75, skew=0.6, jitter=0.004, shimmer=0.03, breath=0.01)
    tone = voice.formants(source, rate, [(rng.uniform(500, 800), 400, 1.0), (2000, 800, 0.2)])
    return tone * voice.envelope(rate, seconds, 0.1, 0.25)


def cry(rng, rate, base_hz):
    """A high, nearly pure unit that wavers and bends at its end."""
    seconds = rng.uniform(1.0, 2.2)
    f0 = voice.contour(rate, seconds, [(0, base_hz * rng.uniform(0.85, 1.0)), (0.2, base_hz), (0.8, base_hz *
                                       rng.uniform(0.95, 1.1)), (1, base_hz * rng.uniform(0.6, 1.3))])
    source = voice.glottal(rng, rate, f0, open_quotient=0.9, skew=0.55, jitter=0.003, shimmer=0.02, breath=0.0,
                           vibrato_hz=rng.uniform(3, 7), vibrato_depth=rng.uniform(0.005, 0.02))
    pole = np.exp(-2 * np.pi * base_hz / rate)
    tone = signal.lfilter([1 - pole], [1, -pole], source)
    return tone * voice.envelope(rate, seconds, 0.15, 0.3)


def grunt(rng, rate, base_hz):
    """A low train of pulses, each a short dark knock, some twenty a second."""
    seconds = rng.uniform(0.5, 1.0)
    n = int(round(seconds * rate))
    pulse_hz = rng.uniform(14, 28)
    at = (np.arange(0, seconds, 1 / pulse_hz) * rate).astype(int)
    train = np.zeros(n)
    train[at[at < n]] = rng.uniform(0.6, 1.0, np.sum(at < n))
    knock = signal.sosfilt(signal.butter(2, [base_hz, 6 * base_hz], "bandpass", fs=rate, output="sos"), train)
    knock = signal.lfilter([1.0], [1, -2 * 0.995 * np.cos(2 * np.pi * base_hz * 2 / rate), 0.995 ** 2], knock)
    return knock * voice.envelope(rate, seconds, 0.05, 0.15)


UNITS = {"moan": moan, "whoop": whoop, "cry": cry, "grunt": grunt}


def phrase(rng, rate, theme):
    """The theme's units in order, each drawn afresh round its own pitch, apart by short
    pauses; now and then a unit is left out or sung twice."""
    out, at = [], 0.0
    for kind, base in theme:
        repeats = rng.choice([0, 1, 1, 1, 1, 2]) if kind != "moan" else 1
        for _ in range(repeats):
            sound = UNITS[kind](rng, rate, base * rng.uniform(0.92, 1.08))
            out.append((at, sound / (np.std(sound) or 1.0)))
            at += sound.size / rate + rng.uniform(0.3, 1.4)
    return out, at


def render(loop, rng):
    scene = callers.Scene(loop, through_air=False)
    for side, distance, level, theme in SINGERS:
        singer = callers.Caller(side, distance, level)
        at = rng.uniform(0, loop.seconds)
        sung = 0.0
        while sung < loop.seconds - 12:
            units, length = phrase(rng, loop.rate, theme)
            for offset, sound in units:
                scene.place(sound, at + offset, singer, near_m=300, far_m=600)
            pause = rng.uniform(1.5, 5.0)
            at += length + pause
            sung += length + pause
    sea = space.room_response(loop.rate, rng, 5.5, bright_rt60_s=2.5, predelay_s=0.02, early=16, early_span_s=0.15,
                              seconds=7.0)
    # What reaches a listener kilometres off, through the surface's and bottom's losses:
    # little above a few kilohertz.
    out = space.muffle(scene.mix(sea), loop, 3500, slope=2.0)
    murmur = noise.coloured(loop, rng, -5, channels=2, low_hz=20, high_hz=3000)
    murmur *= modulation.positive(modulation.stretch(modulation.wander(loop, rng, 0.02, 0.2, loop.length // 100),
                                                     loop.length), 0.3)
    hiss = noise.band(loop, rng, 2000, 16000, channels=2, slope_db_per_octave=-3)
    return out + np.std(out) * (0.05 * murmur + 0.001 * hiss)
