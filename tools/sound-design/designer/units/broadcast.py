"""What a radio station sends: talk and music, made here at a low rate (a medium-wave
channel carries audio to about 4.5 kHz), as a loop of its own.

Talk is a voice from a pulse source through moving formants: the glottis buzzes at a
pitch that falls through each phrase (declination) and rises or falls at its end; the
tract glides between vowel targets (F1, F2, F3 of a, e, i, o, u) at syllable rate, four
to six syllables a second; consonants are short bursts and hisses between the vowels.
The syllables are drawn at random, so nothing is said. Music is a tune of plucked or
bowed notes over a bass and chords, in a key and at a tempo of its own.
"""
import functools

import numpy as np
from scipy import signal

from ..loop import Loop

# Vowel formants (Hz) of an adult male voice; a female voice's lie about 15 % higher.
VOWELS = np.array([[730, 1090, 2440], [530, 1840, 2480], [270, 2290, 3010], [570, 840, 2410], [300, 870, 2240]],
                  dtype=float)
FORMANT_BANDWIDTHS = np.array([80.0, 100.0, 140.0])
FORMANT_GAINS = np.array([1.0, 0.8, 0.4])
CONSONANT = 0.1           # a consonant's hiss, beside the vowels' formants


def _resonance(hz: float, bandwidth_hz: float, rate: int):
    """A two-pole resonance of unit gain at its centre, zeros at DC and Nyquist."""
    r = np.exp(-np.pi * bandwidth_hz / rate)
    w = 2 * np.pi * min(hz, 0.45 * rate) / rate
    return np.array([(1 - r * r) / 2, 0.0, -(1 - r * r) / 2]), np.array([1.0, -2 * r * np.cos(w), r * r])


@functools.lru_cache(maxsize=16)
def _consonant_band(low_hz: float, rate: int) -> np.ndarray:
    """The band a consonant's noise sounds in: from `low_hz` over an octave and more."""
    return signal.butter(2, [low_hz, min(0.45 * rate, low_hz * 2.5)], "bandpass", fs=rate, output="sos")


def phrase(rng: np.random.Generator, rate: int, f0_hz: float, syllables: int, female: bool = False,
           block: int = 128) -> np.ndarray:
    """One spoken phrase of `syllables` nonsense syllables: a pulse train at a falling
    pitch through three formants gliding between random vowels, with consonant bursts
    and hisses before some of the vowels. Roughly unit peak."""
    lengths = rng.uniform(0.14, 0.26, syllables)
    n = int(lengths.sum() * rate) + rate // 10
    t = np.arange(n) / rate
    edges = np.concatenate([[0], np.cumsum(lengths)])
    # Pitch: declination over the phrase, a rise or fall at its end, a little wobble.
    end = rng.choice([-0.15, 0.1, 0.25])
    span = edges[-1]
    f0 = f0_hz * (1.1 - 0.2 * t / span + end * np.clip((t - 0.8 * span) / (0.2 * span), 0, 1))
    f0 *= 1 + 0.02 * np.sin(2 * np.pi * rng.uniform(3, 6) * t + rng.uniform(0, 6.3))
    phase = np.cumsum(f0) / rate
    pulses = np.diff(np.floor(phase), prepend=0.0)
    source = signal.lfilter([1.0], [1.0, -1.8, 0.81], pulses)          # the glottal pulse's roll-off
    source = np.diff(source, prepend=0.0)                              # radiated from the lips
    # Voicing: each syllable's vowel, the consonant's stretch before it unvoiced.
    which = np.minimum(np.searchsorted(edges, t, side="right") - 1, syllables - 1)
    into = (t - edges[which]) / lengths[which]
    onset = rng.uniform(0.15, 0.35, syllables)
    voiced = np.clip((into - onset[which]) / 0.1, 0, 1) * np.clip((1 - into) / 0.15, 0, 1)
    voiced *= t < span
    # Formant targets at each syllable's middle, eased between.
    scale = 1.15 if female else 1.0
    targets = VOWELS[rng.integers(0, len(VOWELS), syllables)] * scale * rng.uniform(0.95, 1.05, (syllables, 1))
    middles = (edges[:-1] + edges[1:]) / 2
    tracks = np.stack([np.interp(t, middles, targets[:, k]) for k in range(3)])
    out = np.zeros(n)
    excitation = source * voiced
    for k in range(3):
        zi = np.zeros(2)
        for start in range(0, n, block):
            stop = min(n, start + block)
            b, a = _resonance(tracks[k, (start + stop) // 2], FORMANT_BANDWIDTHS[k], rate)
            y, zi = signal.lfilter(b, a, excitation[start:stop], zi=zi)
            out[start:stop] += FORMANT_GAINS[k] * y
    # Consonants: a burst (a stop) or a hiss (a fricative) in the unvoiced stretch.
    hiss = rng.standard_normal(n)
    for s in range(syllables):
        kind = rng.uniform()
        if kind < 0.25:
            continue
        a, b = int(edges[s] * rate), int((edges[s] + onset[s] * lengths[s]) * rate)
        length = b - a
        if length < 8:
            continue
        env = np.hanning(length) if kind > 0.6 else np.exp(-np.arange(length) / (0.012 * rate))
        low = float(rng.choice([1500, 2000, 2500])) if kind > 0.6 else 800.0
        out[a:b] += CONSONANT * signal.sosfilt(_consonant_band(low, rate), hiss[a:b]) * env
    return out / (np.abs(out).max() or 1.0)


def talk(loop: Loop, rng: np.random.Generator, f0_hz: float, female: bool = False, pace: float = 1.0) -> np.ndarray:
    """A voice talking over the whole loop (at the loop's own rate): phrases of a few
    syllables, apart by short pauses and now and then a breath, round the circle."""
    out = loop.zeros()
    at = rng.uniform(0, 1.0)
    while at < loop.seconds:
        words = phrase(rng, loop.rate, f0_hz * rng.uniform(0.92, 1.08), int(rng.integers(4, 16)), female)
        words *= rng.uniform(0.7, 1.0)
        loop.add(out, words, float(at))
        at += words.size / loop.rate / pace + rng.uniform(0.15, 0.6)
    return out


# Semitones of a major pentatonic scale.
PENTATONIC = np.array([0, 2, 4, 7, 9])


def note(rng: np.random.Generator, rate: int, hz: float, seconds: float, bowed: bool) -> np.ndarray:
    """One note: a few harmonics, plucked (struck and dying, the upper ones sooner) or
    bowed (swelling and held, with a slow vibrato)."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    out = np.zeros(n)
    vibrato = 1 + (0.004 * np.sin(2 * np.pi * 5.5 * t) if bowed else 0.0)
    phase = 2 * np.pi * hz * np.cumsum(vibrato) / rate
    for k in range(1, 7):
        if k * hz > 0.45 * rate:
            break
        if bowed:
            env = np.minimum(t / 0.08, 1.0) * np.minimum((seconds - t) / 0.1, 1.0)
        else:
            env = np.exp(-t * (2.5 + 1.5 * k)) * np.minimum(t / 0.003, 1.0)
        out += env * np.sin(k * phase + rng.uniform(0, 6.3)) / k ** (1.2 if bowed else 0.8)
    return out


def music(loop: Loop, rng: np.random.Generator, tonic_hz: float, bpm: float, bowed: bool = False) -> np.ndarray:
    """A tune over the whole loop (at the loop's own rate): a melody wandering the
    pentatonic scale in eighths and quarters, a bass on each beat, a chord each bar."""
    out = loop.zeros()
    beat = 60 / bpm
    degree = 0
    at = 0.0
    while at < loop.seconds:
        length = beat * rng.choice([0.5, 0.5, 1.0, 1.0, 1.5])
        degree = int(np.clip(degree + rng.integers(-2, 3), -3, 8))
        octave, step = divmod(degree, 5)
        hz = tonic_hz * 2 * 2 ** ((PENTATONIC[step] + 12 * octave) / 12)
        loop.add(out, 0.5 * note(rng, loop.rate, hz, length * 1.1, bowed), float(at))
        at += length
    roots = [0, 5, 7, 0, 9, 5, 7, 0]
    bars = int(loop.seconds / (4 * beat)) + 1
    for bar in range(bars):
        root = tonic_hz * 2 ** (roots[bar % len(roots)] / 12)
        for k in range(4):
            loop.add(out, 0.4 * note(rng, loop.rate, root / 2, beat, False), float((bar * 4 + k) * beat))
        for third in (0, 4, 7):
            loop.add(out, 0.12 * note(rng, loop.rate, root * 2 ** (third / 12), 4 * beat, True), float(bar * 4 * beat))
    return out / (np.abs(out).max() or 1.0)
