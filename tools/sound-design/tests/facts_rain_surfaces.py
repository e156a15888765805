"""Facts of rain heard on surfaces: a car's roof, an umbrella, leaves, a tent. Each
surface answers the same rain in its own band and at its own pace."""
import numpy as np

from facts import Fact
from measure import band_energy, centroid_hz, onsets

CAR = "rain/rain-on-car-roof"
UMBRELLA = "rain/rain-on-umbrella"
TENT = "rain/rain-on-tent"
LEAVES = "rain/rain-on-leaves"


def taps_per_second(low_hz, high_hz, rise_db=6.0):
    """Distinct blows a second in a band: events that rise above the patter's bed."""
    def measure(x, rate):
        return onsets(x, rate, low_hz, high_hz, rise_db=rise_db).size / (x.shape[-1] / rate)
    return measure


def side_correlation(x, rate):
    """How alike the two ears are: near 1 for a sound from one place, low for one all around."""
    return float(np.corrcoef(x[0] - x[0].mean(), x[1] - x[1].mean())[0, 1])


def energy(low_hz, high_hz):
    return lambda x, rate: band_energy(x, rate, low_hz, high_hz)


FACTS = [
    # A curved steel roof's lowest shell modes lie from a few tens of hertz to a few
    # hundred: the drum carries most of what is heard inside.
    Fact(CAR, "energy in the roof's modes, 40–500 Hz", energy(40, 500), 0.4, 0.9),
    # The roof and its lining keep the taps' highs outside.
    Fact(CAR, "energy above 5 kHz (under the lining)", energy(5000, 20000), 0.0, 0.03),
    # Moderate rain lands a few drops of 3 mm and more on each square metre a second.
    Fact(CAR, "distinct taps per second, 1–6 kHz", taps_per_second(1000, 6000), 1.0, 15.0),
    # A small taut canopy snaps in a high, narrow band (its tension and light fabric
    # put the ticks at 2–4 kHz): the brightest of these surfaces.
    Fact(UMBRELLA, "spectral centroid (Hz)", centroid_hz, 1500, 4500),
    Fact(UMBRELLA, "energy in the fabric's snap, 1.5–6 kHz", energy(1500, 6000), 0.3, 0.8),
    # Big drops on the canopy, and the eight rib tips dripping about once a second each.
    Fact(UMBRELLA, "distinct ticks and drips per second, 2–8 kHz", taps_per_second(2000, 8000, 10.0), 3.0, 30.0),
    # A large slack flysheet of heavy cloth pats low and dull, over the thumps of its
    # membrane modes (hundreds of them below a few hundred hertz).
    Fact(TENT, "spectral centroid (Hz)", centroid_hz, 300, 1000),
    Fact(TENT, "energy in the fly's thumps, 80–300 Hz", energy(80, 300), 0.1, 0.5),
    Fact(TENT, "energy above 2 kHz", energy(2000, 20000), 0.0, 0.05),
    # The fly is on every side of the head: the ears hear different drops.
    Fact(TENT, "correlation of the two sides", side_correlation, -0.2, 0.5),
    # Leaves are light plates on stalks that give: soft splats in the band of their
    # size (about 0.7–3.5 kHz), no thump beneath.
    Fact(LEAVES, "energy in the leaves' splats, 500–4000 Hz", energy(500, 4000), 0.6, 0.95),
    Fact(LEAVES, "energy below 250 Hz", energy(20, 250), 0.0, 0.05),
    # The near leaves, one drop of 2.5 mm or more on each square metre every tenth of
    # a second, and the canopy's drips: splats heard one by one.
    Fact(LEAVES, "distinct splats per second, 1–6 kHz", taps_per_second(1000, 6000), 3.0, 20.0),
    # Foliage on every side and a reverberant forest: a diffuse field.
    Fact(LEAVES, "correlation of the two sides", side_correlation, -0.2, 0.6),
]
