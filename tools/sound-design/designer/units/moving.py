"""Sources that move through a room: a train along a platform, a trolley down an aisle.
A room's scene places each sound at one spot; a moving one is laid in short overlapping
pieces, each heard from where the source is at its middle, their windows summing to
one so the sound is whole while its place, its level and its reflections glide."""
import numpy as np

from .rooms import Scene


def along(scene: Scene, sound: np.ndarray, at: float, path, hop_s: float = 0.5, grid_m: float = 0.5) -> None:
    """Adds the mono `sound`, starting `at` seconds into the loop, to `scene` as a source
    at `path(t)` (metres in the room, t seconds from the sound's start). Positions are
    rounded to `grid_m` so pieces from the same spot share their reflections."""
    rate = scene.loop.rate
    hop = max(1, int(hop_s * rate))
    # A periodic Hann window two hops long: copies a hop apart sum to exactly one.
    window = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(2 * hop) / (2 * hop))
    start = int(round(at * rate))
    for first in range(-hop, sound.size, hop):
        lo, hi = max(first, 0), min(first + 2 * hop, sound.size)
        if hi <= lo:
            continue
        piece = sound[lo:hi] * window[lo - first:hi - first]
        if not piece.any():
            continue
        where = np.round(np.asarray(path((first + hop) / rate), dtype=float) / grid_m) * grid_m
        scene.add(piece, start + lo, where)
