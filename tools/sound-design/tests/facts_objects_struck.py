"""Facts of the struck, ticking and keyed objects: a clock's beat, a keyed message, the
partials of tubes and bowls, a typist's pace, an alarm's pattern."""
import numpy as np
from scipy import signal

from facts import Fact
from measure import envelope


def beat_times(x, rate, low_hz=1000, high_hz=12000, apart_s=0.5):
    """Times (s) of the knocks of a periodic mechanism, to a quarter of a millisecond:
    where the bright level first reaches a third of its peak, the peaks at least
    `apart_s` apart."""
    env, env_rate = envelope(x, rate, low_hz, high_hz, step_s=0.00025)
    peaks, _ = signal.find_peaks(env, distance=int(apart_s * env_rate), height=0.2 * np.percentile(env, 99.9))
    back = int(0.02 * env_rate)
    starts = [p - back + np.argmax(env[p - back:p + 1] >= env[p] / 3) for p in peaks if p >= back]
    return np.array(starts) / env_rate


def beat_period_s(x, rate):
    """The clock's period: the slope of the beats' times against their count."""
    times = beat_times(x, rate)
    return float(np.polyfit(np.arange(times.size), times, 1)[0])


def beat_wander_ms(x, rate):
    """How far the worst beat lies from a steady grid at that period (ms)."""
    times = beat_times(x, rate)
    count = np.arange(times.size)
    slope, offset = np.polyfit(count, times, 1)
    return float(1000 * np.abs(times - (slope * count + offset)).max())


def beat_spectra_db(x, rate):
    """The level (dB) in third-octave bands from 1 to 12 kHz of the first 40 ms of every
    beat, one row a beat, in order."""
    mono = x.mean(axis=0)
    width = int(0.04 * rate)
    freqs = np.fft.rfftfreq(width, 1 / rate)
    edges = 1000 * 2 ** (np.arange(0, 11) / 3)
    rows = []
    for at in beat_times(x, rate):
        start = int(at * rate) - int(0.002 * rate)
        if 0 <= start and start + width <= mono.size:
            power = np.abs(np.fft.rfft(mono[start:start + width] * np.hanning(width))) ** 2
            rows.append([10 * np.log10(power[(freqs >= lo) & (freqs < hi)].sum() + 1e-20)
                         for lo, hi in zip(edges[:-1], edges[1:])])
    return np.array(rows)


def tick_tock_contrast(x, rate):
    """How far apart tick and tock are in colour: the distance between the mean spectra
    of alternate beats, over that between two halves that hold as many ticks as tocks
    (beats 0, 1 against 2, 3 of every four). Near 1 when every beat is alike, however
    varied the beats are; above when the two pallets differ."""
    spectra = beat_spectra_db(x, rate)
    spectra = spectra[: spectra.shape[0] // 4 * 4]
    index = np.arange(spectra.shape[0])
    alternate = spectra[index % 2 == 0].mean(axis=0) - spectra[index % 2 == 1].mean(axis=0)
    mixed = spectra[index % 4 < 2].mean(axis=0) - spectra[index % 4 >= 2].mean(axis=0)
    return float(np.sqrt(np.mean(alternate ** 2)) / np.sqrt(np.mean(mixed ** 2)))


FACTS = [
    Fact("things/clock", "period of the beat (s)", beat_period_s, 0.9995, 1.0005),
    Fact("things/clock", "worst beat off the steady grid (ms)", beat_wander_ms, 0.0, 2.5),
    Fact("things/clock", "tick and tock differ (their mean colours apart, against two mixed halves)",
         tick_tock_contrast, 2.0, 50.0),
]
