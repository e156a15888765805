"""Facts of the wind's recordings."""
from facts import Fact
from measure import band_energy, envelope, mono

import numpy as np
from scipy import ndimage


def gust_swing_db(x, rate):
    """How far the level swings with the gusts: the 90th against the 10th percentile of
    the one-second level."""
    env, _ = envelope(x, rate, step_s=1.0)
    db = 20 * np.log10(env)
    return float(np.percentile(db, 90) - np.percentile(db, 10))


def whistles(x, rate, low_hz=150, high_hz=3000, frame_s=0.25):
    """Per frame of `frame_s`: how far the strongest line between two frequencies stands
    above the spectrum round it (dB), its frequency, and the frame's level (dB)."""
    y = mono(x)
    size = int(frame_s * rate)
    frames = y[: y.size // size * size].reshape(-1, size) * np.hanning(size)
    db = 10 * np.log10(np.abs(np.fft.rfft(frames, axis=1)) ** 2 + 1e-20)
    freqs = np.fft.rfftfreq(size, 1 / rate)
    band = (freqs >= low_hz) & (freqs < high_hz)
    above = (db - ndimage.median_filter(db, size=(1, 41), mode="nearest"))[:, band]
    level = 10 * np.log10(np.mean(frames ** 2, axis=1) + 1e-20)
    return above.max(axis=1), freqs[band][above.argmax(axis=1)], level


def whistling_share(x, rate):
    """The share of quarter-seconds in which a tone stands 15 dB over the noise round it
    (a band of noise alone rarely reaches 10)."""
    prominence, _, _ = whistles(x, rate)
    return float(np.mean(prominence >= 15))


def pitch_follows_gusts(x, rate):
    """In the frames that whistle, how closely the tone's pitch rises with the roar's level
    above 1 kHz: both grow with the wind speed (f = 0.2·U/d, the sound as U³)."""
    prominence, hz, _ = whistles(x, rate)
    roar, _ = envelope(x, rate, 1000, 6000, step_s=0.25)
    sung = prominence >= 15
    return float(np.corrcoef(np.log(hz[sung]), np.log(roar[: hz.size][sung]))[0, 1])


def side_to_side_db(x, rate):
    """How far the balance of left and right wanders (spread of their one-second level
    difference, dB): a gust crossing a wood swells one crown after another."""
    left, _ = envelope(x[0], rate, step_s=1.0)
    right, _ = envelope(x[1], rate, step_s=1.0)
    return float(np.std(20 * np.log10(left / right)))


FACTS = [
    Fact("nature/wind", "energy below 1 kHz (airflow, not hiss)", lambda x, r: band_energy(x, r, 40, 1000), 0.6, 1.0),
    Fact("nature/wind", "gusts swing the level (dB)", gust_swing_db, 3.0, 15.0),
    Fact("nature/wind", "no whistle: a breeze, not a gale", whistling_share, 0.0, 0.05),
    Fact("nature/howling-wind", "share of quarter-seconds with a whistle 15 dB over the roar", whistling_share, 0.3, 1.0),
    Fact("nature/howling-wind", "whistle pitch rises with the gust (correlation)", pitch_follows_gusts, 0.4, 1.0),
    Fact("nature/howling-wind", "strong gusts swing the level (dB)", gust_swing_db, 6.0, 25.0),
    Fact("nature/wind-in-trees", "energy in the leaves' band, 1–10 kHz", lambda x, r: band_energy(x, r, 1000, 10000), 0.45, 0.9),
    Fact("nature/wind-in-trees", "rustle swells and falls with the gusts (dB)", gust_swing_db, 4.0, 20.0),
    Fact("nature/wind-in-trees", "the swell crosses the wood: left–right balance wanders (dB)", side_to_side_db, 0.8, 6.0),
]
