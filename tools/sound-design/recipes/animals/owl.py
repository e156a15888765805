"""猫头鹰 owl: owls hooting in a still wood at night.

A male's territorial song: a long, pure "hooo" that swells and sinks in pitch, a pause
of a few seconds, a short "hu", then a long quavering "hu-hu-hoooo" whose level trembles
a dozen times a second. His note is a nearly pure tone near 450 Hz blown with a breath
of air through it. He sings again only after half a minute or so of silence; a second
male answers from far across the wood a few seconds after him, lower and muffled, and
now and then a female gives her sharp "ke-wick". The wood rings long after each note; a
faint night air and the odd rustle of leaves are all that is heard between.
"""
import numpy as np
from scipy import signal

from designer.units import calls, events, modulation, noise, space

SECONDS = 96
SEED = 13
QUALITY = 4


def hoot(rng, rate, pitch, seconds, shape, tremolo=0.0):
    """One hoot: a tone through a pitch contour (`shape`, fractions of `pitch`), swelling
    in and dying away, with the breath's hiss riding on it; `tremolo` trembles it."""
    freq = calls.curve([(at, pitch * f * rng.uniform(0.98, 1.02)) for at, f in shape], seconds, rate)
    freq *= calls.unsteady(rng, freq.size, rate, 0.02, 10.0)
    amp = calls.swell(seconds, rate, 0.3 * seconds, 0.45 * seconds) * calls.unsteady(rng, freq.size, rate, 0.08)
    if tremolo:
        # The quaver: pitch and level tremble together, each tremble a little early or late.
        t = np.arange(freq.size) / rate
        onset = np.clip(t / (0.25 * seconds), 0, 1)
        quaver = np.cos(2 * np.pi * np.cumsum(rng.uniform(10, 13) * calls.unsteady(rng, t.size, rate, 0.15, 4.0)) / rate)
        amp *= 1 - 0.45 * onset * (0.5 + 0.5 * quaver)
        freq *= 1 + 0.03 * onset * quaver
    voice = calls.tone(freq, amp, rate, (1.0, 0.12, 0.03), rng.uniform(0, 2 * np.pi))
    # The breath is soft and dark: it hisses round the note, not above it.
    breath = signal.sosfilt(signal.butter(4, pitch * 4, fs=rate, output="sos"),
                            calls.band_noise(rng, freq.size, rate, pitch * 0.8, pitch * 3))
    return voice + 0.04 * breath * amp


def song(rng, rate, pitch):
    """A male's full song: hooo … (pause) … hu, hu-hu-hu-hoooo, each a little higher or
    lower than the last."""
    pitch *= rng.uniform(0.96, 1.04)
    first = hoot(rng, rate, pitch, rng.uniform(0.7, 0.95), [(0, 0.92), (0.25, 1.02), (1, 0.9)])
    pause = rng.uniform(2.0, 4.0)
    short = hoot(rng, rate, pitch, rng.uniform(0.12, 0.18), [(0, 0.95), (1, 0.97)])
    tail = hoot(rng, rate, pitch, rng.uniform(1.2, 1.8), [(0, 0.96), (0.2, 1.03), (1, 0.88)], tremolo=1.0)
    gap = rng.uniform(0.35, 0.6)
    out = np.zeros(int((pause + gap) * rate) + first.size + short.size + tail.size)
    out[: first.size] += first
    at = first.size + int(pause * rate)
    out[at:at + short.size] += 0.8 * short
    at += short.size + int(gap * rate)
    out[at:at + tail.size] += tail
    return out


def kewick(rng, rate):
    """A female's contact call, a sharp, hoarse "ke-wick": a short "ke", then the "wick"
    rising and falling in 1–2 kHz, its voice rasping with turbulent noise."""
    out = []
    for seconds, points in [(rng.uniform(0.06, 0.1), [(0, 1200), (1, 1400)]),
                            (rng.uniform(0.25, 0.4), [(0, 1100), (0.35, 1800), (0.6, 1650), (1, 1000)])]:
        freq = calls.curve([(at, hz * rng.uniform(0.92, 1.08)) for at, hz in points], seconds, rate)
        amp = calls.swell(seconds, rate, 0.02, 0.4 * seconds)
        hoarse = 1 + 0.8 * calls.band_noise(rng, freq.size, rate, 80, 1500)
        out += [calls.tone(freq, amp * hoarse, rate, (1.0, 0.5, 0.3, 0.15), rng.uniform(0, 2 * np.pi)),
                np.zeros(int(rng.uniform(0.05, 0.09) * rate))]
    return np.concatenate(out)


def rustle(rng, rate):
    """A small animal moving in dry leaves: a few soft crackles over a moment."""
    out = np.zeros(int(rng.uniform(0.3, 0.8) * rate))
    for at in np.sort(rng.uniform(0, out.size - 600, rng.integers(4, 12)).astype(int)):
        tick = calls.band_noise(rng, 480, rate, 1500, 9000) * np.exp(-np.arange(480) / 80)
        out[at:at + 480] += tick * rng.uniform(0.3, 1.0)
    return out


NEAR = dict(pitch=(430, 470), distance=30, side=-0.4, gaps=(24, 38))
FAR = dict(pitch=(390, 420), distance=140, side=0.75)
# The wood's ring (reverberation time s, wet beside dry, highs' time s): a far call
# comes mostly as its reverberation.
WOOD = (2.2, 0.45, 0.8)
FAR_WOOD = (2.2, 0.9, 0.8)
ANSWERS = 0.7            # how often the far male answers
KEWICKS = 5              # a female's calls in the loop


def render(loop, rng):
    out = loop.zeros(2)
    near_pitch = rng.uniform(*NEAR["pitch"])
    far_pitch = rng.uniform(*FAR["pitch"])
    for at in events.spaced(loop, rng, *NEAR["gaps"]):
        calls.echoing(loop, rng, out, song(rng, loop.rate, near_pitch) * rng.uniform(0.85, 1.0), at,
                      NEAR["distance"], NEAR["side"] + rng.uniform(-0.1, 0.1), *WOOD)
        if rng.uniform() < ANSWERS:
            answer = song(rng, loop.rate, far_pitch) * rng.uniform(0.9, 1.2)
            calls.echoing(loop, rng, out, answer, at + rng.uniform(6, 11), FAR["distance"], FAR["side"], *FAR_WOOD)
    for at in rng.uniform(0, loop.seconds, KEWICKS):
        calls.echoing(loop, rng, out, 0.35 * kewick(rng, loop.rate), at, rng.uniform(50, 90), rng.uniform(-0.9, 0.2),
                      *FAR_WOOD)
    level = np.sqrt(np.mean(out ** 2))
    for at in events.poisson(loop, rng, 0.08):
        calls.place(loop, out, 0.1 * rustle(rng, loop.rate), at, rng.uniform(8, 25), rng.uniform(-1, 1))
    air = noise.coloured(loop, rng, -6, channels=2, low_hz=30, high_hz=3000)
    air *= modulation.positive(modulation.wander(loop, rng, 0.02, 0.15), 0.4)
    return out + 0.1 * level * air
