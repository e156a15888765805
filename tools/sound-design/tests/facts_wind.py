"""Facts of the wind's recordings."""
from facts import Fact
from measure import band_energy, envelope

import numpy as np


def gust_swing_db(x, rate):
    """How far the level swings with the gusts: the 90th against the 10th percentile of
    the one-second level."""
    env, _ = envelope(x, rate, step_s=1.0)
    db = 20 * np.log10(env)
    return float(np.percentile(db, 90) - np.percentile(db, 10))


FACTS = [
    Fact("nature/wind", "energy below 1 kHz (airflow, not hiss)", lambda x, r: band_energy(x, r, 40, 1000), 0.6, 1.0),
    Fact("nature/wind", "gusts swing the level (dB)", gust_swing_db, 3.0, 15.0),
]
