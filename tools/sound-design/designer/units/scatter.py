"""Many short sounds at once (drops, ticks, grains): made together as the rows of a matrix,
each row its own random parameters, and laid on the loop in one pass, wrapping past the
end. Thousands of impacts a second cost a few matrix operations instead of a Python call
each.
"""
import numpy as np
from scipy import signal

# Rows are laid in chunks of about this many samples, to keep the index arrays small.
_CHUNK = 1 << 22


def lay(length: int, starts: np.ndarray, grains: np.ndarray) -> np.ndarray:
    """A loop of `length` samples holding each row of `grains` (count × width) from its
    start (sample indices), the rows that run past the end continuing at the start."""
    starts = np.asarray(starts, dtype=np.int64)
    count, width = grains.shape
    out = np.zeros(length)
    if count == 0:
        return out
    offsets = np.arange(width)
    rows = max(1, _CHUNK // width)
    for first in range(0, count, rows):
        index = (starts[first:first + rows, None] + offsets) % length
        out += np.bincount(index.ravel(), grains[first:first + rows].ravel(), minlength=length)
    return out


def lay_pair(length: int, starts: np.ndarray, grains: np.ndarray, positions: np.ndarray) -> np.ndarray:
    """As `lay`, into a stereo pair, each row panned (equal power) to its position in
    [−1 left, +1 right]."""
    angle = (np.clip(positions, -1, 1) + 1) * np.pi / 4
    return np.stack([lay(length, starts, grains * np.cos(angle)[:, None]),
                     lay(length, starts, grains * np.sin(angle)[:, None])])


def shaped_noise(rng: np.random.Generator, count: int, width: int, rate: int, gain) -> np.ndarray:
    """`count` rows of noise, each of unit RMS, whose spectra are `gain(freqs)`: `freqs`
    comes as a row (1 × bins) and the gain may give one row per grain (count × bins), so
    each grain has its own band."""
    freqs = np.fft.rfftfreq(width, 1 / rate)[None, :]
    spectrum = np.fft.rfft(rng.standard_normal((count, width)), axis=-1) * gain(freqs)
    rows = np.fft.irfft(spectrum, width, axis=-1)
    return rows / np.maximum(np.sqrt(np.mean(rows * rows, axis=-1, keepdims=True)), 1e-12)


def envelope(width: int, rate: int, attack_s, decay_s, delay_s=0.0) -> np.ndarray:
    """Rows of a quick rise and an exponential fall, (1 − e^(−t/attack))·e^(−t/decay),
    silent for `delay_s` first: one row per grain (times as arrays of the grains' count,
    or one for all)."""
    delay = np.asarray(delay_s, dtype=float).reshape(-1, 1)
    t = np.maximum(np.arange(width)[None, :] / rate - delay, 0.0)
    attack = np.asarray(attack_s, dtype=float).reshape(-1, 1)
    decay = np.asarray(decay_s, dtype=float).reshape(-1, 1)
    return (1 - np.exp(-t / attack)) * np.exp(-t / decay)


def modal(weights: np.ndarray, freqs_hz: np.ndarray, decays_s: np.ndarray, width: int, rate: int) -> np.ndarray:
    """Strikes of one object: the rings of its modes (each falling 60 dB in its decay
    time), excited by each strike with its own weights (count × modes), as a product
    of the weights with the modes' rings."""
    t = np.arange(width) / rate
    freqs = np.asarray(freqs_hz, dtype=float)[:, None]
    rings = np.exp(-6.91 * t / np.asarray(decays_s, dtype=float)[:, None]) * np.sin(2 * np.pi * freqs * t)
    return weights @ rings


def pulses(length: int, rate: int, starts: np.ndarray, amplitudes: np.ndarray, decay_s: float,
           attack_s: float = 2e-4) -> np.ndarray:
    """The level of a dense stream of impacts: at each start a pulse of its amplitude that
    rises over `attack_s` and falls with time constant `decay_s`, all summed, round the
    loop's circle (two one-pole filters over the laid impulses). Multiplying fresh noise
    by it gives every impact its own grain at the cost of one filter pass, for thousands
    of impacts a second where a row each would not fit."""
    impulses = np.bincount(np.asarray(starts, dtype=np.int64) % length, amplitudes, minlength=length)
    slow, fast = np.exp(-1 / (decay_s * rate)), np.exp(-1 / (attack_s * rate))
    # Each pulse is e^(−t/decay) − e^(−t/attack), scaled so that its peak is 1.
    top = np.log(decay_s / attack_s) * attack_s * decay_s / (decay_s - attack_s)
    peak = np.exp(-top / decay_s) - np.exp(-top / attack_s)
    b = np.array([0.0, slow - fast]) / peak
    a = np.array([1.0, -(slow + fast), slow * fast])
    # Twice round the circle, the second kept: a tail that crosses the end rings on.
    warm = min(length, int(12 * decay_s * rate) + 1)
    padded = np.concatenate([impulses[-warm:], impulses])
    return signal.lfilter(b, a, padded)[warm:]
