"""Animal calls as a scene hears them: a voice made from frequency and amplitude
trajectories, placed at its side and distance, and the irregular times individuals call
at, in bouts with long silences between."""
import numpy as np
from scipy import signal

from ..loop import Loop
from . import space


def tone(freq_hz: np.ndarray, amp: np.ndarray, rate: int, harmonics=(1.0,), phase: float = 0.0) -> np.ndarray:
    """A voice following a frequency trajectory (Hz per sample) and an amplitude one:
    the sum of its harmonics at the given levels, each left out where it would pass the
    Nyquist frequency. The phase is accumulated, so glides are smooth."""
    freq = np.asarray(freq_hz, dtype=float)
    theta = phase + 2 * np.pi * np.cumsum(freq) / rate
    out = np.zeros(freq.size)
    for k, level in enumerate(harmonics, start=1):
        if level:
            out += level * np.sin(k * theta) * (k * freq < 0.45 * rate)
    return out * amp


def curve(points, seconds: float, rate: int) -> np.ndarray:
    """A trajectory through (fraction of the length, value) points, smooth between them
    (cosine steps): a glide's shape."""
    n = max(2, int(seconds * rate))
    at = np.array([p[0] for p in points], dtype=float) * (n - 1)
    values = np.array([p[1] for p in points], dtype=float)
    x = np.arange(n)
    index = np.clip(np.searchsorted(at, x, side="right") - 1, 0, len(points) - 2)
    span = np.maximum(at[index + 1] - at[index], 1e-9)
    frac = np.clip((x - at[index]) / span, 0, 1)
    ease = 0.5 - 0.5 * np.cos(np.pi * frac)
    return values[index] + (values[index + 1] - values[index]) * ease


def swell(seconds: float, rate: int, attack_s: float, release_s: float) -> np.ndarray:
    """An amplitude envelope that rises over `attack_s` and falls over `release_s`, with
    raised-cosine ends, so a call starts and stops without a click."""
    n = max(2, int(seconds * rate))
    env = np.ones(n)
    a = min(n // 2, max(1, int(attack_s * rate)))
    r = min(n - a, max(1, int(release_s * rate)))
    env[:a] = 0.5 - 0.5 * np.cos(np.pi * np.arange(a) / a)
    env[n - r:] = 0.5 + 0.5 * np.cos(np.pi * np.arange(1, r + 1) / r)
    return env


def unsteady(rng: np.random.Generator, n: int, rate: int, depth: float, hz: float = 6.0) -> np.ndarray:
    """1 plus a smooth random wander of about `depth` (RMS, a fraction) whose changes come
    at up to `hz`: no voice holds its pitch or level dead steady, and two calls of one
    animal part ways within a fraction of a second."""
    sos = signal.butter(2, hz, fs=rate, output="sos")
    pad = int(rate / hz)
    x = signal.sosfilt(sos, rng.standard_normal(n + pad))[pad:]
    return 1 + depth * x / (np.sqrt(np.mean(x * x)) or 1.0)


def distant(mono: np.ndarray, rate: int, distance_m: float, position: float) -> np.ndarray:
    """A call heard from `distance_m` away at `position` (−1 left … +1 right): spread
    over the distance, its highs lost to the air (a padded tail keeps the filter's
    ring), panned."""
    padded = np.concatenate([mono, np.zeros(int(0.01 * rate))])
    return space.pan(space.air(padded, rate, distance_m), position)


def moving(mono: np.ndarray, rate: int, distance_m: float, positions) -> np.ndarray:
    """A call from a caller on the move (a bird wheeling overhead): heard from its
    distance, panned along `positions` ((fraction of the call, −1…+1) points)."""
    padded = np.concatenate([mono, np.zeros(int(0.01 * rate))])
    heard = space.air(padded, rate, distance_m)
    angle = (np.clip(curve(positions, padded.size / rate, rate), -1, 1) + 1) * np.pi / 4
    angle = np.pad(angle, (0, max(0, heard.size - angle.size)), mode="edge")[: heard.size]
    return np.stack([np.cos(angle) * heard, np.sin(angle) * heard])


def place(loop: Loop, target: np.ndarray, mono: np.ndarray, at: float, distance_m: float,
          position: float) -> None:
    """Adds a call to a stereo loop at `at` seconds, from its distance and side, wrapping
    past the end."""
    loop.add(target, distant(mono, loop.rate, distance_m, position), float(at))


def echoing(loop: Loop, rng: np.random.Generator, target: np.ndarray, mono: np.ndarray, at: float,
            distance_m: float, position: float, rt60_s: float, wet: float, bright_rt60_s: float | None = None) -> None:
    """As `place`, with the call ringing in the space around it: each call gets a
    response of its own (the reflections a wood or a field returns differ with where the
    caller stands), so the tails of two like calls are not alike either."""
    direct = distant(mono, loop.rate, distance_m, position)
    response = space.room_response(loop.rate, rng, rt60_s, bright_rt60_s=bright_rt60_s,
                                   predelay_s=0.01 + distance_m / 2000, early=10, early_span_s=0.15)
    tail = signal.fftconvolve(direct.mean(axis=0)[None, :], response, axes=-1)
    tail[:, : direct.shape[1]] += direct / wet
    loop.add(target, wet * tail, float(at))


def bouts(loop: Loop, rng: np.random.Generator, gaps_s: tuple[float, float], calls: tuple[int, int],
          spacing_s: tuple[float, float]) -> list[np.ndarray]:
    """When one individual calls: bouts apart by irregular gaps (`gaps_s`, start to
    start, closing round the loop's circle), each of a number of calls (`calls`, both
    ends included) spaced by `spacing_s`. Returns each bout's call times (s, on the
    circle)."""
    gaps = []
    while sum(gaps) < loop.seconds:
        gaps.append(rng.uniform(*gaps_s))
    count = max(1, int(round(loop.seconds / np.mean(gaps))))
    gaps = np.array(gaps[:count]) * loop.seconds / np.sum(gaps[:count])
    starts = (rng.uniform(0, loop.seconds) + np.cumsum(gaps)) % loop.seconds
    out = []
    for start in np.sort(starts):
        size = int(rng.integers(calls[0], calls[1] + 1))
        offsets = np.concatenate([[0.0], np.cumsum(rng.uniform(*spacing_s, size - 1))])
        out.append((start + offsets) % loop.seconds)
    return out


def band_noise(rng: np.random.Generator, n: int, rate: int, low_hz: float, high_hz: float) -> np.ndarray:
    """A short stretch of noise in a band, unit RMS: the breath and rasp in a rough voice."""
    sos = signal.butter(2, [low_hz, min(high_hz, 0.45 * rate)], btype="bandpass", fs=rate, output="sos")
    x = signal.sosfilt(sos, rng.standard_normal(n + 256))[256:]
    return x / (np.sqrt(np.mean(x * x)) or 1.0)
