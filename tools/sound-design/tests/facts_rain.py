"""Facts of the rain's recordings (light rain, heavy rain, thunder, rain on a window)."""
from facts import Fact
from measure import envelope, onsets

import numpy as np
from scipy import ndimage


def drops_per_second(x, rate):
    """Distinct drops: sudden rises of the 1–10 kHz level, counted per second."""
    return onsets(x, rate, 1000, 10000).size / (x.shape[1] / rate)


def impact_contrast_db(x, rate):
    """How far single impacts stand out of the rain around them: the 99th percentile of
    the 1–10 kHz level in 5 ms steps over its median, each step taken against the level
    of the second around it (so slow swells do not count)."""
    env, steps = envelope(x, rate, 1000, 10000)
    local = ndimage.uniform_filter1d(env, int(steps), mode="wrap")
    db = 20 * np.log10(np.maximum(env, 1e-9) / np.maximum(local, 1e-9))
    return float(np.percentile(db, 99) - np.median(db))


def high_slope_db_per_octave(x, rate):
    """The spectrum's slope from 4–5 kHz to 12–15 kHz (0 for white noise)."""
    spectrum = np.abs(np.fft.rfft(x.mean(axis=0))) ** 2
    freqs = np.fft.rfftfreq(x.shape[1], 1 / rate)
    low = spectrum[(freqs >= 4000) & (freqs < 5000)].mean()
    high = spectrum[(freqs >= 12000) & (freqs < 15000)].mean()
    return float(10 * np.log10(high / low) / np.log2(13500 / 4500))


def swing_db(x, rate):
    """How far the level swings over the loop: the 90th against the 10th percentile of
    the one-second level."""
    env, _ = envelope(x, rate, step_s=1.0)
    db = 20 * np.log10(env)
    return float(np.percentile(db, 90) - np.percentile(db, 10))




def strikes(x, rate, rise_db=15.0):
    """Where strikes begin (s): the half-second level in 50–2000 Hz rising `rise_db` over
    the quiet between them (its 10th percentile), after it had fallen back to within
    `rise_db` / 3 of that quiet since the last one (so a rumble's later claps are not
    counted as strikes of their own)."""
    env, steps = envelope(x, rate, 50, 2000, step_s=0.5)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    quiet = np.percentile(db, 10)
    # Begin the scan in the quiet, so a rumble that crosses the seam counts once.
    first = int(np.argmin(db))
    starts, armed = [], True
    for i in np.roll(np.arange(db.size), -first):
        if armed and db[i] > quiet + rise_db:
            starts.append(i)
            armed = False
        elif db[i] < quiet + rise_db / 3:
            armed = True
    return np.sort(np.array(starts)) / steps


def strike_peaks_hz(x, rate):
    """Each strike's dominant frequency: the third-octave band (40 Hz–4 kHz) holding most
    of the energy of its first ten seconds."""
    centres = 1000 * 2 ** (np.arange(-14, 7) / 3)
    peaks = []
    for at in strikes(x, rate):
        start = int(at * rate)
        part = np.take(x.mean(axis=0), np.arange(start, start + 10 * rate), mode="wrap")
        spectrum = np.abs(np.fft.rfft(part)) ** 2
        freqs = np.fft.rfftfreq(part.size, 1 / rate)
        bands = [spectrum[(freqs >= c / 2 ** (1 / 6)) & (freqs < c * 2 ** (1 / 6))].sum() for c in centres]
        peaks.append(centres[int(np.argmax(bands))])
    return np.array(peaks)


def mode_peaks_db(x, rate, low_hz=2000, high_hz=6000):
    """How far the long-term spectrum (2 Hz bins, averaged over the loop) stands up in
    peaks and falls in troughs between two frequencies, beside its 500 Hz trend: the
    standard deviation in dB. A struck plate's modes stand out; splashes of noise give
    only the scatter of the average (about half a dB)."""
    y = x.mean(axis=0)
    n = rate // 2
    frames = y[: y.size // n * n].reshape(-1, n) * np.hanning(n)
    db = 10 * np.log10(np.mean(np.abs(np.fft.rfft(frames, axis=1)) ** 2, axis=0) + 1e-20)
    freqs = np.fft.rfftfreq(n, 1 / rate)
    wiggle = db - ndimage.uniform_filter1d(db, int(500 / (freqs[1] - freqs[0])))
    return float(np.std(wiggle[(freqs >= low_hz) & (freqs < high_hz)]))


def bed_lows_over_highs_db(x, rate):
    """The quiet between events, low against high: the 10th percentile of the 20 ms level
    in 200–800 Hz over that in 3–8 kHz."""
    low, _ = envelope(x, rate, 200, 800, step_s=0.02)
    high, _ = envelope(x, rate, 3000, 8000, step_s=0.02)
    return float(20 * np.log10(np.percentile(low, 10) / np.percentile(high, 10)))


FACTS = [
    Fact("rain/light-rain", "distinct drops per second", drops_per_second, 3.0, 30.0),
    Fact("rain/light-rain", "single drops stand out of the bed (dB)", impact_contrast_db, 9.0, 30.0),
    Fact("rain/heavy-rain", "nearly white from 4 to 15 kHz (dB per octave)", high_slope_db_per_octave, -2.0, 1.5),
    Fact("rain/heavy-rain", "dense: single splashes hardly stand out (dB)", impact_contrast_db, 2.0, 8.0),
    Fact("rain/heavy-rain", "gusts swing the level (dB)", swing_db, 3.0, 12.0),
    Fact("rain/thunder", "strikes a minute (one every 15–60 s)",
         lambda x, r: strikes(x, r).size / (x.shape[1] / r / 60), 1.0, 4.0),
    Fact("rain/thunder", "the brightest strike's dominant band (Hz): a near one",
         lambda x, r: strike_peaks_hz(x, r).max(), 300, 700),
    Fact("rain/thunder", "the darkest strike's dominant band (Hz): a distant one",
         lambda x, r: strike_peaks_hz(x, r).min(), 100, 300),
    Fact("rain/rain-on-window", "the glass rings at its modes: spectral peaks in 2–6 kHz (dB)",
         mode_peaks_db, 1.2, 10.0),
    Fact("rain/rain-on-window", "ticks stand far out of the muffled wash (dB)", impact_contrast_db, 15.0, 40.0),
    Fact("rain/rain-on-window", "the rain beyond the pane comes in muffled: lows over highs (dB)",
         bed_lows_over_highs_db, 8.0, 40.0),
]
