"""Facts of the city's recordings: vehicles passing one by one or as a roar, the
siren's tones, cadence and Doppler shift, the crowd's babble, the lights' stop and go,
a bus's brakes and the fireworks' whistles."""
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


SIREN_BAND = (380.0, 720.0)       # the siren's fundamentals, Doppler shifted


def siren_track(x, rate):
    """The siren's tone, frame by frame (20 ms apart, 85 ms long): the strongest
    frequency in its band (interpolated between bins) and that peak's level (dB), the
    loudest moment moved to the middle."""
    y = x.mean(axis=0)
    width, hop = 4096, int(0.02 * rate)
    _, _, spectra = signal.stft(y, rate, window="hann", nperseg=width, noverlap=width - hop, boundary=None,
                                padded=False)
    magnitude = np.abs(spectra)
    freqs = np.fft.rfftfreq(width, 1 / rate)
    band = np.flatnonzero((freqs >= SIREN_BAND[0]) & (freqs <= SIREN_BAND[1]))
    best = band[np.argmax(magnitude[band], axis=0)]
    frames = np.arange(magnitude.shape[1])
    a, b, c = (np.log(magnitude[best + k, frames] + 1e-12) for k in (-1, 0, 1))
    offset = 0.5 * (a - c) / np.where(a - 2 * b + c == 0, -1e-12, a - 2 * b + c)
    hz = (best + offset) * rate / width
    db = 20 * np.log10(magnitude[best, frames] + 1e-12)
    # The loudest second, round the loop's circle.
    middle = np.argmax(np.convolve(np.concatenate([db[-25:], db, db[:24]]), np.ones(50) / 50, "valid"))
    shift = db.size // 2 - middle
    return np.roll(hz, shift), np.roll(db, shift), 1 / 0.02


def _near(x, rate, seconds=8.0):
    """The siren's frames within `seconds` of the loudest pass, its high and low tones
    told apart by their mean."""
    hz, db, steps = siren_track(x, rate)
    middle = hz.size // 2
    span = slice(middle - int(seconds * steps), middle + int(seconds * steps))
    hz = hz[span]
    return hz, hz > np.mean(SIREN_BAND), steps


def tone_ratio(x, rate):
    """The siren's high tone over its low one, second by second near the loudest pass
    (both shifted alike by the Doppler of that second), the median of the seconds."""
    hz, high, steps = _near(x, rate)
    ratios = [np.median(h[k]) / np.median(h[~k]) for h, k in
              zip(np.split(hz, hz.size // int(steps)), np.split(high, hz.size // int(steps))) if k.any() and (~k).any()]
    return float(np.median(ratios))


def low_tone_hz(x, rate):
    """The low tone with the Doppler shift taken out: the geometric mean of the tone
    coming and going."""
    return float(np.sqrt(np.prod(_coming_and_going(x, rate, high=False))))


def siren_cycles_per_minute(x, rate):
    """How often the siren goes hi–lo: the period of its tone's alternation."""
    _, high, steps = _near(x, rate)
    sign = np.where(high, 1.0, -1.0)
    sign -= sign.mean()
    auto = np.correlate(sign, sign, "full")[sign.size - 1:]
    lo, hi = int(0.6 * steps), int(2.0 * steps)
    return float(60 / ((lo + np.argmax(auto[lo:hi])) / steps))


def _coming_and_going(x, rate, high=True):
    """The median of the high (or low) tone 3–8 s before the loudest moment of a pass
    and 3–8 s after it."""
    hz, db, steps = siren_track(x, rate)
    middle = hz.size // 2
    which = (hz > np.mean(SIREN_BAND)) == high
    before = slice(middle - int(8 * steps), middle - int(3 * steps))
    after = slice(middle + int(3 * steps), middle + int(8 * steps))
    return float(np.median(hz[before][which[before]])), float(np.median(hz[after][which[after]]))


def doppler_ratio(x, rate):
    """The high tone while the ambulance comes over the high tone as it goes:
    (c + v)/(c − v) for a pass at v."""
    coming, going = _coming_and_going(x, rate)
    return coming / going


def whistle_climbs(x, rate):
    """The fireworks' whistles: stretches of 0.8 s or more where one tone stands 18 dB
    over its band (900–4500 Hz) and climbs from frame to frame, by at least half again;
    how far each climbed (end over start)."""
    width, hop = 2048, int(0.02 * rate)
    _, _, spectra = signal.stft(x.mean(axis=0), rate, window="hann", nperseg=width, noverlap=width - hop,
                                boundary=None, padded=False)
    magnitude = np.abs(spectra)
    freqs = np.fft.rfftfreq(width, 1 / rate)
    band = np.flatnonzero((freqs >= 900) & (freqs <= 4500))
    peak = band[np.argmax(magnitude[band], axis=0)]
    frames = np.arange(magnitude.shape[1])
    tonal = magnitude[peak, frames] > 10 ** (18 / 20) * np.median(magnitude[band], axis=0)
    hz = freqs[peak]
    climbs, start = [], None
    for i in range(1, hz.size):
        rising = tonal[i] and tonal[i - 1] and 0.995 <= hz[i] / hz[i - 1] <= 1.06
        if rising and start is None:
            start = i - 1
        elif not rising and start is not None:
            if (i - start) * hop / rate >= 0.8 and hz[i - 1] / hz[start] >= 1.5:
                climbs.append(hz[i - 1] / hz[start])
            start = None
    return np.array(climbs)


def whistles_per_minute(x, rate):
    return whistle_climbs(x, rate).size / (x.shape[-1] / rate / 60)


def whistle_climb(x, rate):
    climbs = whistle_climbs(x, rate)
    return float(np.median(climbs)) if climbs.size else 0.0


def brake_squeals_per_minute(x, rate):
    """A bus's brakes squealing as it comes to rest: stretches of half a second or more
    where one steady tone (within 8 %) of 2–4 kHz stands 12 dB over its band, a minute."""
    width, hop = 2048, int(0.02 * rate)
    _, _, spectra = signal.stft(x.mean(axis=0), rate, window="hann", nperseg=width, noverlap=width - hop,
                                boundary=None, padded=False)
    magnitude = np.abs(spectra)
    freqs = np.fft.rfftfreq(width, 1 / rate)
    band = np.flatnonzero((freqs >= 2000) & (freqs <= 4000))
    peak = band[np.argmax(magnitude[band], axis=0)]
    frames = np.arange(magnitude.shape[1])
    tonal = magnitude[peak, frames] > 10 ** (12 / 20) * np.median(magnitude[band], axis=0)
    hz = freqs[peak]
    count, start = 0, None
    for i in range(1, hz.size):
        held = tonal[i] and tonal[i - 1] and abs(hz[i] / hz[i - 1] - 1) < 0.02
        if held and start is None:
            start = i - 1
        elif not held and start is not None:
            steady = hz[start:i].max() / hz[start:i].min() < 1.08
            count += (i - start) * hop / rate >= 0.5 and steady
            start = None
    return count / (x.shape[-1] / rate / 60)


LIGHTS_CYCLE_S = 40.0


def lights_rhythm(x, rate):
    """How much the low roar's level (below 400 Hz, half-second steps) comes back after
    one cycle of the lights: its circular autocorrelation at the cycle, over its median
    at other lags from 20 to 60 s. Engines idling, moving off and stopping on a fixed
    cycle stand out; traffic that flows at random does not."""
    env, steps = envelope(x, rate, None, 400, 0.5)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    swing = db - db.mean()
    auto = np.fft.irfft(np.abs(np.fft.rfft(swing)) ** 2, swing.size)
    auto /= auto[0]
    lags = np.arange(swing.size) / steps
    others = (lags >= 20) & (lags <= 60) & (np.abs(lags - LIGHTS_CYCLE_S) > 4)
    return float(auto[np.argmin(np.abs(lags - LIGHTS_CYCLE_S))] - np.median(auto[others]))


FACTS = [
    Fact("urban/crowd", "voices swing at syllable rate (strongest swing, 2–16 Hz)", syllable_rate_hz, 3.2, 6.4),
    Fact("urban/crowd", "syllables stand over the swings of a noise (3–7 Hz over 10–16 Hz)", syllable_bump,
         2.0, 12.0),
    Fact("urban/crowd", "no voice clear (deepest syllable swing in 4 s; one close voice ≥ 1)", deepest_syllable_swing,
         0.05, 0.6),
    Fact("urban/road", "cars pass one by one (passes a minute)", passes_per_minute, 3.0, 10.0),
    Fact("urban/road", "quiet between passes (loudest tenth over quietest, dB)", quiet_between_db, 15.0, 45.0),
    Fact("urban/highway", "a continuous roar under the passes (loudest tenth over quietest, dB)", quiet_between_db,
         3.0, 12.0),
    Fact("urban/ambulance-siren", "two tones a fifth apart (651/435 Hz = 1.50)", tone_ratio, 1.45, 1.55),
    Fact("urban/ambulance-siren", "its low tone near 435 Hz, Doppler aside (Hz)", low_tone_hz, 420.0, 450.0),
    Fact("urban/ambulance-siren", "hi–lo cycles a minute (50–60)", siren_cycles_per_minute, 50.0, 60.0),
    Fact("urban/ambulance-siren", "tone coming over tone going (Doppler at 50–70 km/h: 1.08–1.12)", doppler_ratio,
         1.06, 1.14),
    Fact("urban/traffic", "stop and go with the lights' 40 s cycle (level's return after a cycle)", lights_rhythm,
         0.7, 2.0),
    Fact("urban/busy-street", "a bus's brakes squeal now and then (squeals a minute)", brake_squeals_per_minute,
         0.5, 4.0),
    Fact("urban/fireworks", "rising whistles a minute", whistles_per_minute, 2.0, 15.0),
    Fact("urban/fireworks", "a whistle climbs as its tube burns down (end over start, 1.5–4)", whistle_climb,
         1.5, 4.0),
]
