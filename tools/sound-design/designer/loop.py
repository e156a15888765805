"""The loop every recipe renders into: a fixed length on a circle.

Everything placed on a loop wraps: an event that runs past the end continues at the
start, a filter runs over the loop as a circle, and a slow modulation has a whole number
of cycles per loop. So the last sample leads into the first as any two neighbours do,
and no stretch of the loop is a copy of another.
"""
from dataclasses import dataclass

import numpy as np

SAMPLE_RATE = 48000


@dataclass(frozen=True)
class Loop:
    seconds: float
    rate: int = SAMPLE_RATE

    @property
    def length(self) -> int:
        return int(round(self.seconds * self.rate))

    def zeros(self, channels: int = 1) -> np.ndarray:
        shape = (self.length,) if channels == 1 else (channels, self.length)
        return np.zeros(shape)

    def times(self) -> np.ndarray:
        return np.arange(self.length) / self.rate

    def samples(self, seconds: float) -> int:
        return int(round(seconds * self.rate))

    def add(self, target: np.ndarray, sound: np.ndarray, at: float | int) -> None:
        """Adds `sound` (one channel, or channels × samples) into `target` from `at`
        (seconds, or a sample index when an int), wrapping past the end."""
        start = at if isinstance(at, (int, np.integer)) else int(round(at * self.rate))
        n = sound.shape[-1]
        length = target.shape[-1]
        start %= length
        done = 0
        while done < n:
            chunk = min(n - done, length - start)
            target[..., start:start + chunk] += sound[..., done:done + chunk]
            done += chunk
            start = 0
