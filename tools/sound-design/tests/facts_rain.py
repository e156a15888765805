"""Facts of the rain's recordings (light rain, heavy rain, thunder, rain on a window)."""
from facts import Fact
from measure import envelope, onsets

import numpy as np


def drops_per_second(x, rate):
    """Distinct drops: sudden rises of the 1–10 kHz level, counted per second."""
    return onsets(x, rate, 1000, 10000).size / (x.shape[1] / rate)


def drop_peaks_db(x, rate):
    """How far the loudest moments of the 1–10 kHz level (5 ms steps, 99th percentile)
    stand above its median: single drops stand out of the bed."""
    env, _ = envelope(x, rate, 1000, 10000)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    return float(np.percentile(db, 99) - np.median(db))


FACTS = [
    Fact("rain/light-rain", "distinct drops per second", drops_per_second, 3.0, 30.0),
    Fact("rain/light-rain", "drops stand out of the bed (dB)", drop_peaks_db, 8.0, 30.0),
]
