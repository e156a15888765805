"""Facts of the fire's recordings."""
from facts import Fact
from measure import envelope, onsets

import numpy as np

CRACKLE_BAND = (2000, 12000)


def crackles(x, rate):
    """The crackles' starts (s) and their peak levels over the recording's median level
    in the crackle band (dB)."""
    starts = onsets(x, rate, *CRACKLE_BAND, rise_db=10, gap_s=0.01, step_s=0.002)
    env, steps = envelope(x, rate, *CRACKLE_BAND, step_s=0.002)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    peaks = np.array([db[i:i + 5].max() for i in (starts * steps).astype(int)])
    return starts, peaks - np.median(db)


def crackles_per_second(x, rate):
    starts, _ = crackles(x, rate)
    return starts.size / (x.shape[-1] / rate)


def burstiness(x, rate):
    """The spread of the gaps between crackles over their mean: 1 for crackles at random,
    more when they come in bursts."""
    gaps = np.diff(crackles(x, rate)[0])
    return float(gaps.std() / gaps.mean())


def strength_spread_db(x, rate):
    """How much louder the loud crackles are than the usual: the 95th percentile of their
    peaks over the median (dB); a heavy tail stands far out."""
    _, peaks = crackles(x, rate)
    return float(np.percentile(peaks, 95) - np.percentile(peaks, 50))


FACTS = [
    Fact("nature/campfire", "crackles per second", crackles_per_second, 2.0, 20.0),
    Fact("nature/campfire", "crackles come in bursts (spread of gaps over their mean)", burstiness, 1.15, 4.0),
    Fact("nature/campfire", "a few loud crackles among many faint (95th over median peak, dB)", strength_spread_db, 7.0, 30.0),
]
