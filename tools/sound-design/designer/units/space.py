"""Where a sound is heard from: its side, its distance and the space around it."""
import numpy as np
from scipy import signal

from ..loop import Loop
from .filters import spectral_shape


def pan(mono: np.ndarray, position: float) -> np.ndarray:
    """Equal-power panning; `position` −1 is left, 0 centre, +1 right."""
    angle = (np.clip(position, -1, 1) + 1) * np.pi / 4
    return np.stack([np.cos(angle) * mono, np.sin(angle) * mono])


def air(mono: np.ndarray, rate: int, distance_m: float) -> np.ndarray:
    """Air absorption and spreading over a distance: 1/r from a metre, and highs lost as
    they are outdoors (about 0.1 dB per metre near 8 kHz, more above), a gentle low-pass."""
    if distance_m <= 1:
        return mono
    cutoff = float(np.clip(20000 / (1 + distance_m / 40), 800, 20000))
    sos = signal.butter(1, cutoff, fs=rate, output="sos")
    return signal.sosfilt(sos, mono) / distance_m


def widen(loop: Loop, rng: np.random.Generator, mono_or_pair: np.ndarray, amount: float = 1.0,
          spread_s: float = 0.02) -> np.ndarray:
    """A stereo pair whose sides differ as a diffuse field's do: each side passes its own
    short decorrelating filter (flat in level, random in phase above a few hundred hertz,
    `amount` 0–1 of a full turn), no longer than `spread_s`, so events keep their place
    and gusts their shape. Circular over the loop."""
    pair = np.stack([mono_or_pair, mono_or_pair]) if mono_or_pair.ndim == 1 else mono_or_pair
    n = pair.shape[-1]
    taps = max(64, int(spread_s * loop.rate))
    freqs = np.fft.rfftfreq(taps, 1 / loop.rate)
    spread = amount * np.clip((freqs - 150) / 600, 0, 1) * np.pi
    # A window centred on time zero: the filter reaches as far before as after, so what
    # passes it stays where it was.
    window = np.fft.ifftshift(np.hanning(taps))
    half = taps // 2
    kernels = np.zeros((2, n))
    for side, sign in enumerate((1, -1)):
        response = np.fft.irfft(np.exp(1j * sign * rng.uniform(-1, 1, freqs.size) * spread), taps) * window
        response /= np.sqrt(np.sum(response ** 2))
        kernels[side, :half] = response[:half]
        kernels[side, n - (taps - half):] = response[half:]
    kernel = np.fft.rfft(kernels, axis=-1)
    return np.fft.irfft(np.fft.rfft(pair, axis=-1) * kernel, n, axis=-1)


def room_response(rate: int, rng: np.random.Generator, rt60_s: float, *, bright_rt60_s: float | None = None,
                  predelay_s: float = 0.01, early: int = 8, early_span_s: float = 0.05,
                  seconds: float | None = None) -> np.ndarray:
    """A stereo impulse response of a space: a few early reflections, then a diffuse
    tail of decaying noise whose highs die sooner (`bright_rt60_s`, the reverberation
    time above about 4 kHz, defaults to half the mid one)."""
    seconds = seconds or min(rt60_s * 1.2 + predelay_s, 12.0)
    n = int(seconds * rate)
    t = np.arange(n) / rate
    bright = bright_rt60_s or rt60_s / 2
    tail = np.zeros((2, n))
    for c in range(2):
        noise = rng.standard_normal(n)
        low = signal.sosfilt(signal.butter(2, 4000, fs=rate, output="sos"), noise)
        high = noise - low
        tail[c] = low * np.exp(-6.91 * t / rt60_s) + high * np.exp(-6.91 * t / bright)
    onset = np.clip((t - predelay_s) / max(early_span_s, 1e-3), 0, 1) ** 2
    tail *= onset
    for _ in range(early):
        at = int((predelay_s * 0.5 + rng.uniform(0, early_span_s)) * rate)
        if at < n:
            tail[:, at] += rng.uniform(0.2, 0.6, 2) * rng.choice([-1, 1], 2) * np.sqrt(rate / 2000)
    return tail / np.sqrt(np.sum(tail * tail) / 2)


def reverberate(loop: Loop, dry: np.ndarray, response: np.ndarray, wet: float, dry_gain: float = 1.0) -> np.ndarray:
    """The loop heard in a space: circular convolution of each side (or the mono sound,
    fed to both) with the response, so the tail of the loop's end rings over its start."""
    pair = np.stack([dry, dry]) if dry.ndim == 1 else dry
    n = pair.shape[-1]
    size = n  # circular: the response wraps round the loop
    response = response[:, : min(response.shape[-1], n)]
    wet_pair = np.fft.irfft(np.fft.rfft(pair, size, axis=-1) * np.fft.rfft(response, size, axis=-1), size, axis=-1)
    return dry_gain * pair + wet * wet_pair


def muffle(x: np.ndarray, loop: Loop, cutoff_hz: float, slope: float = 2.0) -> np.ndarray:
    """A barrier between source and listener (a wall, a window, a car's body): a smooth
    low-pass of the given steepness, circular."""
    return spectral_shape(x, loop, lambda f: 1 / np.sqrt(1 + (f / cutoff_hz) ** (2 * slope)))
