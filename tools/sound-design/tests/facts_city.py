"""Facts of the city's recordings: vehicles passing one by one, the siren's tones,
cadence and Doppler shift, and the crowd's babble."""
import numpy as np
from scipy import signal

from facts import Fact
from measure import envelope
from measure_speech import deepest_syllable_swing, syllable_bump, syllable_rate_hz


def pass_levels(x, rate):
    """The level (dB) of the vehicles' band, 200–4000 Hz, in steps of a quarter second,
    smoothed over a second."""
    env, steps = envelope(x, rate, 200, 4000, 0.25)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    return np.convolve(np.concatenate([db[-2:], db, db[:2]]), np.ones(5) / 5, "valid"), steps


def passes_per_minute(x, rate):
    """Vehicles going by: swells that stand 10 dB over the quiet around them, at least
    three seconds apart, round the loop."""
    db, steps = pass_levels(x, rate)
    peaks, _ = signal.find_peaks(np.concatenate([db, db]), prominence=10, distance=int(3 * steps))
    count = np.count_nonzero((peaks >= db.size // 2) & (peaks < db.size + db.size // 2))
    return count / (x.shape[-1] / rate / 60)


def quiet_between_db(x, rate):
    """How far the quiet between passes lies under the passes: the loudest tenth of the
    level over its quietest tenth (dB)."""
    db, _ = pass_levels(x, rate)
    return float(np.percentile(db, 90) - np.percentile(db, 10))


FACTS = [
    Fact("urban/crowd", "voices swing at syllable rate (strongest swing, 2–16 Hz)", syllable_rate_hz, 3.2, 6.4),
    Fact("urban/crowd", "syllables stand over the swings of a noise (3–7 Hz over 10–16 Hz)", syllable_bump, 2.0, 12.0),
    Fact("urban/crowd", "no voice clear (deepest syllable swing in 4 s; one close voice ≥ 1)", deepest_syllable_swing,
         0.05, 0.6),
    Fact("urban/road", "cars pass one by one (passes a minute)", passes_per_minute, 3.0, 10.0),
    Fact("urban/road", "quiet between passes (loudest tenth over quietest, dB)", quiet_between_db, 15.0, 45.0),
]
