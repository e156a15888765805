"""Sounds people make without speaking: a cough is the breath forced out through a
glottis that bursts open under pressure, a turbulent blast and then a rough voiced
tail as the folds catch, both shaped by the throat and mouth (the vocal tract's
formants)."""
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
