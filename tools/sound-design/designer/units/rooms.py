"""Rooms from their acoustics: a shoebox of the place's size lined with its materials.

What a listener hears of a source in a room is its direct sound, then the early
reflections off the nearest surfaces (image sources: each reflection comes from the
source mirrored in the walls it struck, Allen & Berkley 1979), then a diffuse tail whose
decay is the room's reverberation time, per octave band (Eyring: T = 0.161·V /
(−S·ln(1 − ᾱ) + 4·m·V), with the air's own absorption m, which shortens the highs of a
large hall). The tail holds as much energy as the room's reverberant field does: 16π/A
beside a direct sound of 1/r² (A the room's absorption area), so a source at the
critical distance is heard as much through the room as straight.
"""
from dataclasses import dataclass

import numpy as np
from scipy import signal

from ..loop import Loop

SPEED_OF_SOUND = 343.0
BANDS_HZ = np.array([125, 250, 500, 1000, 2000, 4000, 8000], dtype=float)
# The air's energy absorption (per metre) at 20 °C and 50 % humidity, per band (ISO 9613-1).
AIR_PER_M = np.array([0.45, 1.3, 2.7, 4.7, 9.9, 29.0, 105.0]) / 4343.0

# Absorption coefficients of common linings, per octave band (125 Hz … 8 kHz).
MATERIALS = {
    "stone": (0.02, 0.02, 0.03, 0.04, 0.05, 0.05, 0.06),          # rough stone or brick, bare
    "marble": (0.01, 0.01, 0.01, 0.01, 0.02, 0.02, 0.02),
    "plaster": (0.01, 0.02, 0.02, 0.03, 0.04, 0.05, 0.05),        # on masonry
    "concrete": (0.01, 0.01, 0.02, 0.02, 0.02, 0.02, 0.03),
    "tiles": (0.01, 0.01, 0.01, 0.02, 0.02, 0.02, 0.02),
    "glass": (0.18, 0.06, 0.04, 0.03, 0.02, 0.02, 0.02),          # large panes
    "wood": (0.15, 0.11, 0.10, 0.07, 0.06, 0.07, 0.07),           # floor boards, pews
    "wood panel": (0.28, 0.22, 0.17, 0.09, 0.10, 0.11, 0.11),     # thin panels over air
    "carpet": (0.02, 0.06, 0.14, 0.37, 0.60, 0.65, 0.65),
    "acoustic tile": (0.50, 0.70, 0.60, 0.70, 0.70, 0.50, 0.50),  # suspended ceiling
    "books": (0.25, 0.35, 0.45, 0.50, 0.50, 0.50, 0.50),          # full shelves
    "curtain": (0.07, 0.31, 0.49, 0.75, 0.70, 0.60, 0.60),
    "people": (0.60, 0.74, 0.88, 0.96, 0.93, 0.85, 0.85),         # a seated crowd
    "open": (1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0),                  # sky, or a wide opening
}


def lining(materials: str | dict[str, float]) -> np.ndarray:
    """The absorption per band of a surface: one material, or fractions of several."""
    mix = {materials: 1.0} if isinstance(materials, str) else materials
    total = sum(mix.values())
    return sum(np.array(MATERIALS[name]) * share for name, share in mix.items()) / total


@dataclass(frozen=True)
class Room:
    """A shoebox: length (x), width (y) and height (z) in metres, and what its floor,
    ceiling and walls are made of (a material's name, or fractions of several)."""
    size_m: tuple[float, float, float]
    walls: str | dict = "plaster"
    floor: str | dict = "concrete"
    ceiling: str | dict = "plaster"
    humid: bool = False   # damp air (a pool, a cave) absorbs the highs less

    @property
    def volume(self) -> float:
        x, y, z = self.size_m
        return x * y * z

    def faces(self) -> np.ndarray:
        """Absorption per band of the six faces: x = 0, x = L, y = 0, y = W, floor, ceiling."""
        wall = lining(self.walls)
        return np.stack([wall, wall, wall, wall, lining(self.floor), lining(self.ceiling)])

    def areas(self) -> np.ndarray:
        x, y, z = self.size_m
        return np.array([y * z, y * z, x * z, x * z, x * y, x * y])

    def absorption_area(self) -> np.ndarray:
        """Eyring's equivalent absorption area per band (m²), the air's included."""
        areas = self.areas()
        mean = np.clip((areas[:, None] * self.faces()).sum(axis=0) / areas.sum(), 1e-4, 0.9999)
        air = AIR_PER_M * (0.6 if self.humid else 1.0)
        return -areas.sum() * np.log(1 - mean) + 4 * air * self.volume

    def rt60(self) -> np.ndarray:
        """The reverberation time per band (s), from 125 Hz to 8 kHz."""
        return 0.161 * self.volume / self.absorption_area()

    def rt60_at(self, freqs_hz: np.ndarray) -> np.ndarray:
        """The reverberation time at any frequency: the linings' absorption joined
        smoothly between bands, the air's rising as f² above the last band (at 16 kHz a
        large hall holds its highs for a fraction of a second)."""
        octave = np.log2(np.clip(freqs_hz, BANDS_HZ[0], None))
        at = np.log2(BANDS_HZ)
        areas = self.areas()
        mean = (areas[:, None] * self.faces()).sum(axis=0) / areas.sum()
        lining = np.clip(np.interp(octave, at, mean), 1e-4, 0.9999)
        air = np.exp(np.interp(octave, at, np.log(AIR_PER_M))) * 4.0 ** np.maximum(octave - at[-1], 0)
        air *= 0.6 if self.humid else 1.0
        return 0.161 * self.volume / (-areas.sum() * np.log(1 - lining) + 4 * air * self.volume)

    def critical_distance(self) -> np.ndarray:
        """Where the direct sound is as strong as the room's (m), per band."""
        return np.sqrt(self.absorption_area() / (16 * np.pi))

    def mixing_s(self) -> float:
        """When the reflections have become too dense to hear one by one: about √V ms."""
        return float(np.sqrt(self.volume)) / 1000


def _band_weights(freqs: np.ndarray) -> np.ndarray:
    """Triangular weights in log-frequency, one row per band, summing to one everywhere:
    a value given per octave band becomes a smooth curve over frequency."""
    octave = np.log2(np.clip(freqs, BANDS_HZ[0], BANDS_HZ[-1]) / BANDS_HZ[0])
    return np.clip(1 - np.abs(octave[None, :] - np.arange(BANDS_HZ.size)[:, None]), 0, 1)


def _ears(lateral: np.ndarray, rate: int) -> tuple[np.ndarray, np.ndarray]:
    """Gains and delays (samples) of the two ears for sounds arriving from a side
    (`lateral` −1 left … +1 right): equal-power levels and up to 0.6 ms between them."""
    angle = (np.clip(lateral, -1, 1) * 0.8 + 1) * np.pi / 4
    gains = np.stack([np.cos(angle), np.sin(angle)]) * np.sqrt(2)
    delays = np.stack([np.maximum(lateral, 0), np.maximum(-lateral, 0)]) * 0.0006 * rate
    return gains, delays


def _images(room: Room, source, listener, reach_m: float):
    """The image sources within `reach_m` of the listener: their positions and how many
    times each face was struck on the way."""
    size = np.array(room.size_m, dtype=float)
    src, ear = np.asarray(source, float), np.asarray(listener, float)
    positions, hits = [], []
    for axis in range(3):
        cells = int(np.ceil(reach_m / (2 * size[axis]))) + 1
        n = np.arange(-cells, cells + 1)
        # Mirrored (q = 1) or not (q = 0), shifted by 2nL: hits on the low and high face.
        pos = np.concatenate([2 * n * size[axis] + src[axis], 2 * n * size[axis] - src[axis]])
        low = np.concatenate([np.abs(n), np.abs(n - 1)])
        high = np.concatenate([np.abs(n), np.abs(n)])
        positions.append(pos)
        hits.append((low, high))
    grid = np.meshgrid(*[np.arange(p.size) for p in positions], indexing="ij")
    index = [g.ravel() for g in grid]
    where = np.stack([positions[a][index[a]] for a in range(3)], axis=1)
    distance = np.linalg.norm(where - ear, axis=1)
    keep = distance <= reach_m
    counts = np.stack([hits[a][side][index[a]] for a in range(3) for side in range(2)], axis=1)
    return where[keep], distance[keep], counts[keep]


def impulse_response(room: Room, rate: int, rng: np.random.Generator, source, listener,
                     seconds: float | None = None, early_s: float | None = None) -> np.ndarray:
    """The stereo response from a source to a listener (positions in metres inside the
    room), the direct sound at time zero: the direct sound and early reflections from
    the image sources, then the diffuse tail decaying at the room's reverberation time
    per band, independent at the two ears. The listener faces along the room's length
    (x), so the width (y) runs from their right to their left."""
    seconds = seconds or response_seconds(room)
    n = int(seconds * rate)
    early, early_energy, early_s = early_response(room, rate, source, listener, early_s, rng)
    out = np.zeros((2, n))
    out[:, : min(early.shape[-1], n)] = early[:, :n]
    out += _tail(room, rate, rng, n, early_energy, early_s)
    return _fade_out(out)


def response_seconds(room: Room) -> float:
    """How long a response of the room is kept: until its longest band is 70 dB down."""
    return float(min(1.15 * room.rt60().max() + 0.05, 14.0))


def _fade_out(response: np.ndarray) -> np.ndarray:
    """The end of a response fades out rather than stopping."""
    fade = max(1, int(0.05 * response.shape[-1]))
    response[:, -fade:] *= np.linspace(1, 0, fade) ** 2
    return response


def early_response(room: Room, rate: int, source, listener, early_s: float | None = None,
                   rng: np.random.Generator | None = None):
    """The direct sound and the image sources' reflections over the first `early_s`
    (by default until the reflections are dense, about 2.5 √V ms): the stereo
    response, the reflections' energy per band, and the span used. Given a generator,
    each reflection comes a little early or late, more the more surfaces it struck: no
    wall is flat (pillars, mouldings, furniture), and a perfect shoebox's reflections
    would return at strict periods, a comb no real room has."""
    early_s = early_s or max(2.5 * room.mixing_s(), 0.03)
    src, ear = np.asarray(source, float), np.asarray(listener, float)
    direct_m = float(np.linalg.norm(src - ear))
    reach = direct_m + early_s * SPEED_OF_SOUND
    where, distance, counts = _images(room, src, ear, reach)
    # Each face's pressure reflection per band, raised to how often it was struck.
    reflect = np.sqrt(1 - room.faces())                                  # faces × bands
    gains = np.exp(counts @ np.log(np.maximum(reflect, 1e-6))) / np.maximum(distance, 0.3)[:, None]
    gains *= np.exp(-AIR_PER_M * distance[:, None] / 2)
    lateral = (ear[1] - where[:, 1]) / np.maximum(distance, 1e-6)
    ear_gains, ear_delays = _ears(lateral, rate)
    arrival = (distance - direct_m) / SPEED_OF_SOUND * rate
    if rng is not None:
        arrival += np.abs(rng.normal(0, 1e-4 * rate, arrival.size)) * counts.sum(axis=1)
    span = int(early_s * rate) + 64
    early = np.zeros((2, span))
    freqs = np.fft.rfftfreq(span, 1 / rate)
    weights = _band_weights(freqs)
    # Above the last band the air keeps taking more (as f²): over the direct path's
    # length, so a source across a street has lost its top octave.
    over = AIR_PER_M[-1] * (np.maximum(freqs / BANDS_HZ[-1], 1) ** 2 - 1)
    beyond = np.exp(-over * direct_m / 2)
    for side in range(2):
        at = np.round(arrival + ear_delays[side]).astype(int)
        # A source on the room's rim (a bird on the eaves) has images that would come before
        # its own sound: no reflection does.
        ok = (at >= 0) & (at < span)
        trains = np.stack([np.bincount(at[ok], gains[ok, b] * ear_gains[side, ok], minlength=span)
                           for b in range(BANDS_HZ.size)])
        early[side] = np.fft.irfft((np.fft.rfft(trains, axis=-1) * weights).sum(axis=0) * beyond, span)
    reflected = counts.sum(axis=1) > 0
    return early, np.sum(gains[reflected] ** 2, axis=0), early_s


def _tail(room: Room, rate: int, rng: np.random.Generator, n: int, early_energy: np.ndarray,
          early_s: float) -> np.ndarray:
    """The diffuse field: noise shaped in time and frequency, each band falling by 60 dB
    in its reverberation time, rising in as the reflections thicken (their count grows
    as t², so the amplitude as t) over the early reflections' span, where the image
    sources carry the sound, and holding with them the reverberant energy 16π/A of each
    band."""
    target = 16 * np.pi / room.absorption_area()
    tail_energy = np.maximum(target - early_energy, 0.25 * target)
    hop = 256
    noise = rng.standard_normal((2, n))
    freqs, t, spectra = signal.stft(noise, rate, nperseg=4 * hop, noverlap=3 * hop)
    # Every frequency its own single decay, the band values joined smoothly over log
    # frequency (blending two bands' decays instead would make a double slope).
    octave = np.log2(np.clip(freqs, BANDS_HZ[0], BANDS_HZ[-1]))
    decay = room.rt60_at(freqs)
    energy = np.exp(np.interp(octave, np.log2(BANDS_HZ), np.log(tail_energy)))
    rise = np.clip(t / early_s, 0, 1)
    gain = np.exp(-6.91 * t[None, :] / decay[:, None]) * rise[None, :]             # freqs × frames
    # Scaled so that each frequency's energy over the tail is its share (white noise of
    # unit variance has as much energy per sample as the squared gain).
    gain *= np.sqrt(energy / np.maximum(np.sum(gain ** 2, axis=1) * hop, 1e-12))[:, None]
    _, shaped = signal.istft(spectra * gain[None], rate, nperseg=4 * hop, noverlap=3 * hop)
    out = np.zeros((2, n))
    m = min(n, shaped.shape[-1])
    out[:, :m] = shaped[:, :m]
    return out


def heard_in(loop: Loop, room: Room, rng: np.random.Generator, dry: np.ndarray, source, listener,
             seconds: float | None = None) -> np.ndarray:
    """A mono sound made at `source` as the listener hears it in the room, over the
    loop as a circle (the tail of the end rings over the start)."""
    response = impulse_response(room, loop.rate, rng, source, listener, seconds)
    n = dry.shape[-1]
    response = response[:, : min(response.shape[-1], n)]
    return np.fft.irfft(np.fft.rfft(dry, n)[None, :] * np.fft.rfft(response, n, axis=-1), n, axis=-1)


class Scene:
    """Sounds placed one by one in a room, each at its time and place, for one
    listener. Each sound's direct sound and early reflections are its place's own; the
    diffuse tail is one field for the whole room, so every sound feeds it, as much as its
    place leaves to the late field, and it is made once for all of them. Circular over
    the loop, and far cheaper than a whole response for each sound."""

    def __init__(self, loop: Loop, room: Room, rng: np.random.Generator, listener, seconds: float | None = None):
        self.loop, self.room, self.rng = loop, room, rng
        self.listener = np.asarray(listener, float)
        self.seconds = min(seconds or response_seconds(room), loop.seconds)
        self.direct = loop.zeros(2)
        self.feed = loop.zeros()
        self._early: dict[tuple, tuple[np.ndarray, float]] = {}
        self._target = 16 * np.pi / room.absorption_area()

    def _place(self, position):
        # Places closer than a few centimetres share their reflections.
        key = tuple(np.round(np.asarray(position, float) / 0.05).astype(int))
        if key not in self._early:
            early, energy, self.early_s = early_response(self.room, self.loop.rate, position, self.listener,
                                                         rng=self.rng)
            late = np.maximum(self._target - energy, 0.25 * self._target)
            self._early[key] = (early, float(np.sqrt(np.mean(late / self._target))))
        return self._early[key]

    def add(self, sound: np.ndarray, at: float | int, position) -> None:
        """A mono sound made at `position` (metres in the room) from `at` (seconds, or a
        sample index)."""
        early, share = self._place(position)
        self.loop.add(self.direct, np.stack([signal.oaconvolve(sound, side) for side in early]), at)
        self.loop.add(self.feed, share * sound, at)

    def render(self) -> np.ndarray:
        """Everything placed, as heard."""
        n = self.loop.length
        early_s = getattr(self, "early_s", max(2.5 * self.room.mixing_s(), 0.03))
        tail = _fade_out(_tail(self.room, self.loop.rate, self.rng, int(self.seconds * self.loop.rate),
                               np.zeros(BANDS_HZ.size), early_s))
        # The tail's own energy is the whole reverberant field's; each feed took its share.
        late = np.fft.irfft(np.fft.rfft(self.feed, n)[None, :] * np.fft.rfft(tail, n, axis=-1), n, axis=-1)
        return self.direct + late


def heard_together(loop: Loop, room: Room, rng: np.random.Generator, sources, listener,
                   seconds: float | None = None) -> np.ndarray:
    """Several mono sounds of the loop's length, each made at its own place in the room
    (a list of (sound, position) pairs), as the listener hears them together (a Scene)."""
    scene = Scene(loop, room, rng, listener, seconds)
    for dry, position in sources:
        scene.add(dry, 0, position)
    return scene.render()
