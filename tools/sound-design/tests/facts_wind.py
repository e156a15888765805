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


def follows_gusts(low_hz, high_hz):
    """How closely a band's level (half-second steps, in dB) rises and falls with the
    airflow's below 1 kHz: leaves stir when the gust comes, not at random."""
    def measure(x, rate):
        band, _ = envelope(x, rate, low_hz, high_hz, step_s=0.5)
        flow, _ = envelope(x, rate, 40, 1000, step_s=0.5)
        return float(np.corrcoef(np.log(band), np.log(flow))[0, 1])
    return measure


FACTS = [
    Fact("nature/wind", "energy below 1 kHz (airflow, not hiss)", lambda x, r: band_energy(x, r, 40, 1000), 0.6, 1.0),
    Fact("nature/wind", "gusts swing the level (dB)", gust_swing_db, 3.0, 15.0),
    Fact("nature/wind", "leaf rustle (3–9 kHz) rises with the gusts", follows_gusts(3000, 9000), 0.5, 1.0),
]
