"""Facts of the transport recordings: the rail joints' rhythm as cars of a known length
pass at a known speed, a pass that swells and fades, and the steadiness of cabins."""
import numpy as np

from facts import Fact
from measure import envelope, periodicity

# Where a wheel's knock over a joint stands out of the rolling roar.
KNOCK_BAND = (600, 1500)


def loudest(x, rate, seconds, band=KNOCK_BAND):
    """The stretch of `seconds` in which the band is loudest: a train beside the listener."""
    env, steps = envelope(x, rate, *band, step_s=0.5)
    width = int(seconds * steps)
    energy = np.convolve(np.concatenate([env, env[: width - 1]]) ** 2, np.ones(width), "valid")
    start = int(np.argmax(energy) / steps * rate)
    return np.roll(x, -start, axis=-1)[:, : int(seconds * rate)]


def rhythm(low_s, high_s, seconds=8.0):
    """The strongest period of the knocks between two lengths, in the loudest stretch, and
    its strength (1 for a strict repetition)."""
    return lambda x, rate: periodicity(loudest(x, rate, seconds), rate, low_s, high_s, *KNOCK_BAND)


def level_swing_db(x, rate):
    """The 95th against the 10th percentile of the one-second level: a pass against the
    quiet between passes."""
    env, _ = envelope(x, rate, step_s=1.0)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    return float(np.percentile(db, 95) - np.percentile(db, 10))


# The nearer train: 26 m cars at 110 km/h, its bogies' axles 2.5 m apart.
CAR_PERIOD_S = 26.0 / (110 / 3.6)
AXLE_GAP_S = 2.5 / (110 / 3.6)

FACTS = [
    Fact("transport/train", "a car's length of joint rhythm (s): 26 m at 110 km/h is 0.85 s",
         lambda x, r: rhythm(0.5, 1.5)(x, r)[0], CAR_PERIOD_S * 0.96, CAR_PERIOD_S * 1.04),
    Fact("transport/train", "the joint rhythm repeats car after car (strength)", lambda x, r: rhythm(0.5, 1.5)(x, r)[1],
         0.3, 1.0),
    Fact("transport/train", "ta-tak: a bogie's two axles over a joint (s): 2.5 m at 110 km/h is 0.082 s",
         lambda x, r: rhythm(0.05, 0.15)(x, r)[0], AXLE_GAP_S * 0.93, AXLE_GAP_S * 1.07),
    Fact("transport/train", "the passes swell out of the quiet and fade (dB)", level_swing_db, 20.0, 50.0),
]
