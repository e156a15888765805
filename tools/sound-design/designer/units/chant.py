"""Chant: many voices singing the same syllables on the same few pitches, each voice a
source–filter model. The glottis closes once a period (a train of pulses at the sung
pitch, rounded by the glottal flow's fall of about 12 dB an octave); the throat and
mouth shape it into a vowel (formant resonances); a syllable begins with a consonant's
brief noise or a nasal's soft onset. No two singers are alike: each is a few cents off
the others, a little early or late on every syllable, with a throat of their own
length, so the unison shimmers and thickens instead of sounding as one voice.

Made at a low rate (voices have little above 4 kHz) and returned at it.
"""
from dataclasses import dataclass

import numpy as np
from scipy import signal

from .filters import resonator_sos

# Formants of a man's vowels (Hz), F1–F3, and their bandwidths.
VOWELS = {
    "a": (730, 1090, 2440),
    "o": (570, 840, 2410),
    "u": (300, 870, 2240),
    "e": (530, 1840, 2480),
    "i": (290, 2250, 2890),
    "ə": (500, 1450, 2450),
}
BANDWIDTHS = (90, 110, 160)


@dataclass(frozen=True)
class Syllable:
    at: float          # onset (s) from the chant's start
    seconds: float     # how long it is held
    hz: float          # its pitch
    vowel: str
    onset: str = ""    # "" soft, "n" nasal, "s" hiss, "t" stop


def _pulses(rate: int, n: int, pitch_hz: np.ndarray, rng: np.random.Generator) -> np.ndarray:
    """Glottal closures along a pitch curve, each placed between samples as it falls,
    each a little uneven in strength."""
    phase = np.cumsum(pitch_hz) / rate
    k = np.flatnonzero(np.diff(np.floor(phase)) > 0)
    # Where between samples k and k + 1 the period's end falls.
    frac = (np.ceil(phase[k]) - phase[k]) / np.maximum(phase[k + 1] - phase[k], 1e-9)
    weight = rng.uniform(0.85, 1.0, k.size)
    out = np.zeros(n + 1)
    np.add.at(out, k, weight * (1 - frac))
    np.add.at(out, k + 1, weight * frac)
    return out[:n]


def _glottal(x: np.ndarray, rate: int) -> np.ndarray:
    """The glottal flow's spectrum: two gentle poles, about 12 dB an octave above 150 Hz,
    then the lips' radiation (+6 dB an octave): a net fall of 6 dB an octave."""
    pole = np.exp(-2 * np.pi * 150 / rate)
    flow = signal.lfilter([1.0], [1.0, -2 * pole, pole * pole], x)
    return np.diff(flow, prepend=0.0)


def voices(rng: np.random.Generator, rate: int, syllables: list[Syllable], seconds: float, singers: int = 8,
           detune_cents: float = 10.0, spread_s: float = 0.025, groups: int = 3,
           throat: float | None = None) -> np.ndarray:
    """The chant of `singers` voices over `seconds` (mono at `rate`). Voices are shaped in
    `groups`, each a throat length of its own, or all with formants `throat` times a
    man's (a child's, shorter, near 1.3)."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    out = np.zeros(n)
    per_group = np.array_split(np.arange(singers), groups)
    for members in per_group:
        scale = rng.uniform(0.93, 1.05) if throat is None else throat
        source = np.zeros(n)
        offsets = []
        for _ in members:
            offset = rng.normal(0, spread_s, len(syllables))
            offsets.append(offset)
            starts = np.array([syl.at for syl in syllables]) + offset
            stops = starts + np.array([syl.seconds for syl in syllables])
            # The pitch curve: each syllable's pitch from a little before it, glided into
            # over some 60 ms, the singer's own detuning and a slow drift of a few cents.
            which = np.clip(np.searchsorted(starts - 0.03, t, side="right") - 1, 0, len(syllables) - 1)
            pitch = np.array([syl.hz for syl in syllables])[which]
            pitch = signal.sosfiltfilt(signal.butter(1, 8, fs=rate, output="sos"), pitch)
            drift = signal.sosfiltfilt(signal.butter(1, 0.3, fs=rate, output="sos"), rng.standard_normal(n))
            drift *= 4.0 / (np.std(drift) or 1.0)
            cents = rng.normal(0, detune_cents) + drift
            pitch = pitch * 2 ** (cents / 1200) * (1 + 0.004 * rng.standard_normal(n))
            gate = np.zeros(n)
            for start, stop in zip(starts, stops):
                a, b = max(int(start * rate), 0), min(int((stop + 0.08) * rate) + 1, n)
                local = t[a:b]
                shape = np.clip((local - start) / 0.05, 0, 1) * np.clip((stop - local) / 0.08, 0, 1)
                gate[a:b] = np.maximum(gate[a:b], shape)
            source += rng.uniform(0.6, 1.0) * gate * _pulses(rate, n, pitch, rng)
        voiced = _glottal(source, rate)
        mean_offset = np.mean(offsets, axis=0)
        out += _shaped(rng, rate, voiced, syllables, mean_offset, scale, len(members))
    return out


def _shaped(rng, rate, voiced, syllables, offsets, throat, singers) -> np.ndarray:
    """Each syllable's stretch of the voices through its vowel's formants (overlapping a
    little into the next so nothing clicks), with its consonant before it."""
    n = voiced.size
    out = np.zeros(n)
    pad = int(0.06 * rate)
    for syl, off in zip(syllables, offsets):
        start = max(int((syl.at + off) * rate) - pad, 0)
        stop = min(int((syl.at + off + syl.seconds) * rate) + 2 * pad, n)
        if stop <= start:
            continue
        piece = voiced[start:stop].copy()
        ramp = min(pad, piece.size // 2)
        piece[:ramp] *= np.linspace(0, 1, ramp)
        piece[-ramp:] *= np.linspace(1, 0, ramp)
        formed = np.zeros(piece.size)
        for hz, width, gain in zip(VOWELS[syl.vowel], BANDWIDTHS, (1.0, 0.6, 0.35)):
            hz = min(hz * throat, 0.45 * rate)
            formed += gain * signal.sosfilt(resonator_sos(hz, 6.91 / (np.pi * width), rate), piece)
        if syl.onset in ("s", "t"):
            length = int((0.06 if syl.onset == "s" else 0.015) * rate)
            burst = rng.standard_normal(length) * np.hanning(length) * (0.06 if syl.onset == "s" else 0.12)
            band = signal.butter(2, [2500, min(6000, 0.45 * rate)], "bandpass", fs=rate, output="sos")
            at = max(pad - length, 0)
            formed[at:at + length] += np.sqrt(singers) * signal.sosfilt(band, burst)[: formed.size - at]
        out[start:stop] += formed
    return out
