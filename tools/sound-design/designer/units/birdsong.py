"""Songbirds' songs from frequency and amplitude trajectories. A songbird's syrinx makes
a nearly pure tone whose pitch it sweeps fast; a song is a phrase of notes: whistles
gliding through a contour, trills of one short note repeated, warbles wobbling in pitch,
with short gaps between. A species is its notes and phrase; no two renditions are the
same: each varies in pitch, tempo, the number of repeats and which optional notes sing."""
from dataclasses import dataclass, field

import numpy as np

from . import calls

# The faint overtones of a songbird's near-pure tone.
HARMONICS = (1.0, 0.08, 0.02)


@dataclass(frozen=True)
class Whistle:
    """A note gliding through `contour` ((fraction of its length, Hz) points) over
    `seconds`; `wobble` ((rate Hz, depth as a fraction)) adds a warble."""
    contour: tuple
    seconds: float
    wobble: tuple = (0.0, 0.0)
    level: float = 1.0
    attack: float = 0.15          # fractions of the note's length
    release: float = 0.3


@dataclass(frozen=True)
class Trill:
    """One short note repeated `count` (low, high) times at `per_second`, its pitch drifting
    by `drift` (a fraction, over the trill) and its level by `fade` (end over start), the
    repeats speeding up by `accelerate` (the last gap over the first)."""
    note: Whistle
    count: tuple
    per_second: float
    drift: float = 0.0
    fade: float = 1.0
    accelerate: float = 1.0


@dataclass(frozen=True)
class Gap:
    seconds: float


@dataclass(frozen=True)
class Sometimes:
    """An element sung in only some renditions, with probability `chance`."""
    element: object
    chance: float = 0.5


@dataclass(frozen=True)
class Species:
    """A bird's song: its phrase of elements, and how much a rendition may vary in pitch
    (a fraction) and tempo (a fraction)."""
    phrase: tuple
    pitch_spread: float = 0.03
    tempo_spread: float = 0.08
    harmonics: tuple = field(default=HARMONICS)


def _note(rng, note: Whistle, pitch: float, tempo: float, rate: int):
    seconds = note.seconds * tempo * rng.uniform(0.92, 1.08)
    wiggle = rng.uniform(0.98, 1.02, len(note.contour))
    freq = calls.curve([(at, hz * pitch * w) for (at, hz), w in zip(note.contour, wiggle)], seconds, rate)
    wobble_hz, depth = note.wobble
    if depth:
        t = np.arange(freq.size) / rate
        freq *= 1 + depth * np.sin(2 * np.pi * wobble_hz * rng.uniform(0.9, 1.1) * t + rng.uniform(0, 2 * np.pi))
    amp = calls.swell(seconds, rate, note.attack * seconds, note.release * seconds) * note.level
    return freq, amp


def _motif(rng, note, pitch: float, tempo: float, rate: int):
    """A trill's repeated unit, a note or a motif of several, as one trajectory."""
    if isinstance(note, Whistle):
        return _note(rng, note, pitch, tempo, rate)
    parts: list = []
    _element(rng, note, pitch, tempo, rate, parts)
    return _joined(parts)


def _joined(parts: list):
    """Trajectories joined end to end; through a silence the pitch is held where the
    last note left it, since nothing sounds there."""
    freqs, amps, last = [], [], next((f[0] for f, _ in parts if f is not None), 1000.0)
    for freq, amp in parts:
        if freq is None:
            freq = np.full(amp.size, last)
        freqs.append(freq)
        amps.append(amp)
        last = freq[-1]
    return np.concatenate(freqs), np.concatenate(amps)


def _element(rng, element, pitch: float, tempo: float, rate: int, parts: list) -> None:
    if isinstance(element, Sometimes):
        if rng.uniform() < element.chance:
            _element(rng, element.element, pitch, tempo, rate, parts)
    elif isinstance(element, Gap):
        n = int(element.seconds * tempo * rng.uniform(0.85, 1.15) * rate)
        parts.append((None, np.zeros(n)))
    elif isinstance(element, Whistle):
        parts.append(_note(rng, element, pitch, tempo, rate))
    elif isinstance(element, Trill):
        count = int(rng.integers(element.count[0], element.count[1] + 1))
        period = tempo / element.per_second
        for k in range(count):
            at = k / max(count - 1, 1)
            freq, amp = _motif(rng, element.note, pitch * (1 + element.drift * at), tempo, rate)
            level = 1 + (element.fade - 1) * at
            parts.append((freq, amp * level))
            speed = 1 + (element.accelerate - 1) * at
            rest = int(max(period * speed - freq.size / rate, 0.004) * rate)
            if k < count - 1:
                parts.append((None, np.zeros(rest)))
    else:
        for inner in element:  # a tuple of elements: a motif
            _element(rng, inner, pitch, tempo, rate, parts)


def song(rng: np.random.Generator, species: Species, rate: int, pitch: float = 1.0) -> np.ndarray:
    """One rendition of a species' song (mono, unit peak), `pitch` times its usual pitch
    (an individual's own), varied as a bird varies it."""
    pitch *= 1 + species.pitch_spread * rng.uniform(-1, 1)
    tempo = 1 + species.tempo_spread * rng.uniform(-1, 1)
    parts: list = []
    for element in species.phrase:
        _element(rng, element, pitch, tempo, rate, parts)
    freq, amp = _joined(parts)
    out = calls.tone(freq, amp, rate, species.harmonics, rng.uniform(0, 2 * np.pi))
    return out / (np.abs(out).max() or 1.0)
