"""Sounds people make without speaking aloud: a cough is the breath forced out through
a glottis that bursts open under pressure, a turbulent blast and then a rough voiced
tail as the folds catch; a whisper is breath alone through the vowels. Both are shaped
by the throat and mouth (the vocal tract's formants)."""
import numpy as np
from scipy import signal

from .filters import resonator_sos


def _formants(x: np.ndarray, rate: int, formants_hz, bandwidths_hz) -> np.ndarray:
    """The vocal tract as parallel resonances, each as wide as its bandwidth (a ring
    falling 60 dB in 6.91 / (π·B) s)."""
    out = np.zeros_like(x)
    for hz, width, gain in zip(formants_hz, bandwidths_hz, (1.0, 0.7, 0.45, 0.3)):
        out += gain * signal.sosfilt(resonator_sos(hz, 6.91 / (np.pi * width), rate), x)
    return out


def cough(rng: np.random.Generator, rate: int, pitch_hz: float = 160.0, force: float = 1.0) -> np.ndarray:
    """One cough of about a third of a second: the blast (a few milliseconds' rise, then
    a fall over 50–80 ms) and the voiced tail (glottal pulses near `pitch_hz`, uneven)."""
    length = int(0.42 * rate)
    t = np.arange(length) / rate
    blast = rng.standard_normal(length) * (1 - np.exp(-t / 0.0025)) * np.exp(-t / rng.uniform(0.05, 0.08))
    # The folds catch after the blast: uneven pulses, rough in period and strength.
    pulses = np.zeros(length)
    at = rng.uniform(0.04, 0.07)
    while at < t[-1] - 0.01:
        pulses[int(at * rate)] = rng.uniform(0.5, 1.0)
        at += (1 + rng.normal(0, 0.06)) / (pitch_hz * (1 - 0.4 * at))
    voiced = signal.lfilter([1.0], [1.0, -0.97], pulses)          # a glottal pulse's slope
    voiced *= np.clip((t - 0.04) / 0.03, 0, 1) * np.exp(-np.maximum(t - 0.07, 0) / rng.uniform(0.06, 0.12))
    formants = (rng.uniform(500, 700), rng.uniform(1100, 1500), rng.uniform(2300, 2700), rng.uniform(3300, 3800))
    widths = (90, 130, 180, 250)
    source = blast + 0.5 * voiced
    out = _formants(source, rate, formants, widths)
    return force * out / (np.abs(out).max() or 1.0)


def coughing_fit(rng: np.random.Generator, rate: int, coughs: int, pitch_hz: float = 160.0) -> np.ndarray:
    """A few coughs in a row, each a little weaker, a third to half a second apart."""
    starts = np.cumsum([0.0] + list(rng.uniform(0.32, 0.5, coughs - 1)))
    out = np.zeros(int((starts[-1] + 0.45) * rate))
    for k, at in enumerate(starts):
        one = cough(rng, rate, pitch_hz * rng.uniform(0.95, 1.05), 0.8 ** k)
        i = int(at * rate)
        out[i:i + one.size] += one[: out.size - i]
    return out


# Formants of a few vowels (Hz, F1–F3), a whisper's being a little higher than voiced.
WHISPERED_VOWELS = ((800, 1250, 2600), (620, 1000, 2500), (400, 1000, 2400), (600, 1900, 2650), (350, 2300, 3000))


def whisper(rng: np.random.Generator, rate: int, seconds: float, syllables_per_second: float = 4.5) -> np.ndarray:
    """A whispered phrase of about `seconds`: breath noise instead of a voice, through a
    vowel's formants for each syllable (their bandwidths broad, as an open glottis
    leaves them), and the hiss of fricatives (s, sh, f) between some; unit peak."""
    n = int((seconds + 0.3) * rate)
    out = np.zeros(n)
    at = 0.05
    while at < seconds:
        length = rng.uniform(0.6, 1.4) / syllables_per_second
        m = int(length * rate)
        start = int(at * rate)
        if start + m >= n:
            break
        breath = rng.standard_normal(m) * np.sin(np.pi * np.linspace(0, 1, m)) ** 1.5
        f1, f2, f3 = (f * rng.uniform(0.95, 1.05) for f in WHISPERED_VOWELS[rng.integers(len(WHISPERED_VOWELS))])
        vowel = _formants(breath, rate, (f1, f2, f3, 3500), (200, 250, 300, 400))
        out[start:start + m] += rng.uniform(0.6, 1.0) * vowel
        if rng.uniform() < 0.45:
            # A fricative before the syllable: s high, sh lower, f broad and faint.
            low, high, gain = [(4000, 9000, 0.5), (2000, 5000, 0.45), (1500, 8000, 0.2)][rng.integers(3)]
            k = int(rng.uniform(0.05, 0.1) * rate)
            hiss = rng.standard_normal(k) * np.hanning(k)
            sos = signal.butter(2, [low, min(high, 0.45 * rate)], "bandpass", fs=rate, output="sos")
            begin = max(start - k // 2, 0)
            out[begin:begin + k] += gain * signal.sosfilt(sos, hiss)[: n - begin] * np.abs(vowel).max() / 0.3
        at += length + (rng.uniform(0.15, 0.4) if rng.uniform() < 0.15 else 0.0)
    return out / (np.abs(out).max() or 1.0)
