"""Measures of speech in a recording: how its level swings at syllable rate, and how
deeply. A voice heard clearly swings from syllable to gap; many voices far off in a
reverberant place fill each other's gaps, and the swings grow shallow (the modulation
transfer that speech intelligibility is reckoned from)."""
import numpy as np
from scipy import signal

from measure import mono

# Third-octave modulation bands from 1 to 16 Hz.
MODULATION_HZ = 2 ** (np.arange(0, 13) / 3)


def speech_envelope(x: np.ndarray, rate: int, step_s: float = 0.01) -> tuple[np.ndarray, float]:
    """The level (RMS) of the speech band, 300–3400 Hz, in steps of `step_s`."""
    y = signal.sosfilt(signal.butter(4, [300, 3400], btype="bandpass", fs=rate, output="sos"), mono(x))
    step = int(step_s * rate)
    return np.sqrt(np.mean(y[: y.size // step * step].reshape(-1, step) ** 2, axis=1)), 1 / step_s


def modulation_power(env: np.ndarray, env_rate: float, centres_hz: np.ndarray) -> np.ndarray:
    """The power of the envelope's swings relative to its mean, summed in each
    third-octave band round `centres_hz` (a sine swing of depth m gives m²/2)."""
    spectrum = 2 * np.abs(np.fft.rfft(env - env.mean())) ** 2 / (env.size * env.mean()) ** 2
    freqs = np.fft.rfftfreq(env.size, 1 / env_rate)
    return np.array([spectrum[(freqs >= c / 2 ** (1 / 6)) & (freqs < c * 2 ** (1 / 6))].sum() for c in centres_hz])


def syllable_rate_hz(x: np.ndarray, rate: int) -> float:
    """The modulation band from 2 to 16 Hz where the speech band's level swings most:
    the syllable rate of the talk (slower swings are turns and pauses)."""
    env, env_rate = speech_envelope(x, rate)
    bands = MODULATION_HZ[MODULATION_HZ >= 2]
    return float(bands[np.argmax(modulation_power(env, env_rate, bands))])


def deepest_syllable_swing(x: np.ndarray, rate: int, window_s: float = 4.0) -> float:
    """The deepest modulation of the speech band at syllable rates (2–8 Hz) over any
    stretch of `window_s`: about 1 or more where one voice is heard dry and close, a few
    tenths where voices blur into babble."""
    env, env_rate = speech_envelope(x, rate)
    width = int(window_s * env_rate)
    bands = MODULATION_HZ[(MODULATION_HZ >= 2) & (MODULATION_HZ <= 8)]
    return float(max(np.sqrt(2 * modulation_power(env[s:s + width], env_rate, bands).sum())
                     for s in range(0, env.size - width + 1, width // 2)))


def syllable_bump(x: np.ndarray, rate: int) -> float:
    """How far the level's swings at syllable rates (3–7 Hz) stand over the faster ones
    (10–16 Hz), per hertz: about 1 for a noise, whose swings are even, a few for babble,
    tens for one voice."""
    env, env_rate = speech_envelope(x, rate)
    density = modulation_power(env, env_rate, MODULATION_HZ) / MODULATION_HZ
    syllabic = (MODULATION_HZ >= 3) & (MODULATION_HZ <= 7)
    return float(density[syllabic].mean() / density[MODULATION_HZ >= 10].mean())
