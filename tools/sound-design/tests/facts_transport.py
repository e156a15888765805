"""Facts of the transport recordings: the rail joints' rhythm as cars of a known length
pass at a known speed, a pass that swells and fades, and the steadiness of cabins."""
import numpy as np
from scipy import signal

from designer import loudness
from facts import Fact
from measure import band_energy, envelope, mono, onsets, periodicity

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


def short_term_spread_lu(x, rate):
    """How much the 3 s loudness moves: its 10th to 90th percentile (LU). A cabin's roar
    is steady; a pass or a gust is not."""
    blocks = loudness.block_loudness(x, rate, 3.0, 1.0)
    return float(np.percentile(blocks, 90) - np.percentile(blocks, 10))


def tone_over_roar_db(low_hz, high_hz):
    """How far the strongest line between two frequencies stands above the roar around
    it (the median of the 200 Hz on either side), in a spectrum of half-hertz lines."""
    def measure(x, rate):
        freqs, power = signal.welch(mono(x), rate, nperseg=2 * rate)
        band = (freqs >= low_hz) & (freqs < high_hz)
        around = (freqs >= low_hz - 200) & (freqs < high_hz + 200) & ~band
        return float(10 * np.log10(power[band].max() / np.median(power[around])))
    return measure


def flutter(x, rate, window_s=2.0):
    """The sail's flutter: in the stretch of `window_s` where the cloth's band (2–8 kHz)
    drums most regularly, the rate of that drumming (Hz) and how far it stands above
    the level's other swings (the peak of its modulation spectrum between 6 and 25 Hz
    over the median from 2 to 40 Hz)."""
    env, steps = envelope(x, rate, 2000, 8000, step_s=0.005)
    width = int(window_s * steps)
    freqs = np.fft.rfftfreq(width, 1 / steps)
    drum, swings = (freqs >= 6) & (freqs < 25), (freqs >= 2) & (freqs < 40)
    best = (0.0, 0.0)
    for start in range(0, env.size - width, width // 2):
        piece = env[start:start + width]
        power = np.abs(np.fft.rfft((piece - piece.mean()) * np.hanning(width))) ** 2
        stands = power[drum].max() / np.median(power[swings])
        if stands > best[1]:
            best = (float(freqs[drum][np.argmax(power[drum])]), float(stands))
    return best


def ping_ring_s(x, rate, band, ping_s=0.75, fall_db=15.0):
    """How long the pings ring on after their tone ends: the reverberation time (s, the
    time a fall of 60 dB takes at the rate fitted) over the first `fall_db` of the ping
    band's decay from the end of each ping's tone (or until it nears the background),
    the median over the pings."""
    env, steps = envelope(x, rate, *band, step_s=0.05)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    twice = np.concatenate([db, db])
    floor = np.median(db)
    peaks, _ = signal.find_peaks(twice, distance=int(6 * steps), prominence=15)
    times = []
    for peak in peaks[peaks < db.size]:
        tail = twice[peak + int(ping_s * steps): peak + int((ping_s + 6) * steps)]
        done = np.flatnonzero((tail < tail[0] - fall_db) | (tail < floor + 6))
        tail = tail[: done[0] if done.size else tail.size]
        if tail.size >= 5:
            slope = np.polyfit(np.arange(tail.size) / steps, tail, 1)[0]
            times.append(-60 / slope if slope < 0 else np.inf)
    return float(np.median(times)) if times else 0.0


def stroke_gaps(x, rate):
    """The intervals between oar strokes round the loop: the loud humps of the splashes'
    level (200 Hz–4 kHz, in 20 ms steps smoothed over 0.1 s) standing 10 dB out, at
    least 2.5 s apart."""
    env, steps = envelope(x, rate, 200, 4000, step_s=0.02)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    db = np.convolve(np.concatenate([db[-5:], db, db[:5]]), np.ones(5) / 5, "same")[5:-5]
    peaks, _ = signal.find_peaks(np.concatenate([db, db]), distance=int(2.5 * steps), prominence=10)
    peaks = peaks[peaks < db.size]
    if peaks.size < 2:
        return np.array([np.inf])
    return np.diff(np.append(peaks, peaks[0] + db.size)) / steps


def whole_rhythm(low_s, high_s, band):
    """The strongest period of a band's level over the whole loop, and its strength."""
    return lambda x, rate: periodicity(x, rate, low_s, high_s, *band)


# The nearer train: 26 m cars at 110 km/h, its bogies' axles 2.5 m apart.
CAR_PERIOD_S = 26.0 / (110 / 3.6)
AXLE_GAP_S = 2.5 / (110 / 3.6)
# From inside a coach at about 105 km/h, every 25 m rail's joint passes under it.
RAIL_PERIOD_S = 25.0 / (105 / 3.6)
# A distant sonar: a 3.5 kHz ping of three quarters of a second every 12 s.
PING_BAND = (3300, 3700)
PING_EVERY_S = 12.0
# An easy pace at the oars: some 17 strokes a minute.
STROKE_S = 3.5
# A yacht meets a swell every four to seven seconds; its leech drums about 12 times a
# second in a fresh breeze.
SWELLS_PER_MIN = 60 / 5.5
LEECH_HZ = 12.0
# An airliner's fan: its shaft turning 82 times a second, 24 blades.
SHAFT_HZ, BLADES = 82.0, 24
# The muffled knocks inside, above the body's boom.
THROUGH_FLOOR = (300, 1000)

FACTS = [
    Fact("transport/train", "a car's length of joint rhythm (s): 26 m at 110 km/h is 0.85 s",
         lambda x, r: rhythm(0.5, 1.5)(x, r)[0], CAR_PERIOD_S * 0.96, CAR_PERIOD_S * 1.04),
    Fact("transport/train", "the joint rhythm repeats car after car (strength)", lambda x, r: rhythm(0.5, 1.5)(x, r)[1],
         0.3, 1.0),
    Fact("transport/train", "ta-tak: a bogie's two axles over a joint (s): 2.5 m at 110 km/h is 0.082 s",
         lambda x, r: rhythm(0.05, 0.15)(x, r)[0], AXLE_GAP_S * 0.93, AXLE_GAP_S * 1.07),
    Fact("transport/train", "the passes swell out of the quiet and fade (dB)", level_swing_db, 20.0, 50.0),
    Fact("transport/inside-a-train", "a joint under the car every rail (s): 25 m at 105 km/h is 0.86 s",
         lambda x, r: whole_rhythm(0.5, 1.5, THROUGH_FLOOR)(x, r)[0], RAIL_PERIOD_S * 0.95, RAIL_PERIOD_S * 1.05),
    Fact("transport/inside-a-train", "the joints' rhythm is heard through the floor (strength)",
         lambda x, r: whole_rhythm(0.5, 1.5, THROUGH_FLOOR)(x, r)[1], 0.15, 1.0),
    Fact("transport/inside-a-train", "a steady cabin: 3 s loudness, 10th to 90th percentile (LU)", short_term_spread_lu,
         0.0, 3.5),
    Fact("transport/inside-a-train", "weighted low: energy below 500 Hz", lambda x, r: band_energy(x, r, 20, 500),
         0.85, 1.0),
    Fact("transport/airplane", "a steady cabin: 3 s loudness, 10th to 90th percentile (LU)", short_term_spread_lu,
         0.0, 2.0),
    Fact("transport/airplane", "the boundary layer's roar weighted low: energy below 1 kHz",
         lambda x, r: band_energy(x, r, 20, 1000), 0.8, 1.0),
    Fact("transport/airplane", "the fan shafts' hum near 82 Hz over the roar (dB)",
         tone_over_roar_db(SHAFT_HZ - 3, SHAFT_HZ + 3), 10.0, 40.0),
    Fact("transport/airplane", "the fan's blade-passing tone (24 × 82 Hz) over the roar (dB)",
         tone_over_roar_db(BLADES * SHAFT_HZ - 20, BLADES * SHAFT_HZ + 20), 10.0, 40.0),
    Fact("transport/rowing-boat", "a stroke every 3.5 s or so (median interval, s)",
         lambda x, r: float(np.median(stroke_gaps(x, r))), STROKE_S * 0.93, STROKE_S * 1.08),
    Fact("transport/rowing-boat", "an even pace: the intervals' spread over their mean",
         lambda x, r: float(np.std(stroke_gaps(x, r)) / np.mean(stroke_gaps(x, r))), 0.0, 0.12),
    Fact("transport/rowing-boat", "drips and splashes a second (starts in 1–4 kHz)",
         lambda x, r: onsets(x, r, 1000, 4000, rise_db=10, gap_s=0.04).size / (x.shape[-1] / r), 2.0, 10.0),
    Fact("transport/rowing-boat", "the lake's quiet between strokes (90th over 10th percentile of the 0.1 s level, dB)",
         lambda x, r: float(np.subtract(*np.percentile(20 * np.log10(np.maximum(envelope(x, r, step_s=0.1)[0], 1e-9)),
                                                       [90, 10]))), 12.0, 40.0),
    Fact("transport/sailboat", "a swell meets the bow every few seconds: spray bursts a minute",
         lambda x, r: onsets(x, r, 6000, None, rise_db=10, gap_s=2.0).size / (x.shape[-1] / r / 60),
         SWELLS_PER_MIN * 0.75, SWELLS_PER_MIN * 1.5),
    Fact("transport/sailboat", "the leech drums at its rate (Hz)", lambda x, r: flutter(x, r)[0], LEECH_HZ * 0.75,
         LEECH_HZ * 1.4),
    Fact("transport/sailboat", "the drumming stands out of the wind's swings (modulation peak over median)",
         lambda x, r: flutter(x, r)[1], 30.0, 1e4),
    Fact("transport/sailboat", "the wind gusts over the deck (90th over 10th percentile of the 1 s level, dB)",
         lambda x, r: float(np.subtract(*np.percentile(20 * np.log10(envelope(x, r, step_s=1.0)[0]), [90, 10]))),
         2.0, 10.0),
    Fact("transport/submarine", "a sonar ping every 12 s (s)",
         lambda x, r: periodicity(x, r, 6.0, 20.0, *PING_BAND, step_s=0.02)[0], PING_EVERY_S - 0.4, PING_EVERY_S + 0.4),
    Fact("transport/submarine", "the pings come on time (strength)",
         lambda x, r: periodicity(x, r, 6.0, 20.0, *PING_BAND, step_s=0.02)[1], 0.4, 1.0),
    Fact("transport/submarine", "the sea's long reverberation after each ping (RT60, s)",
         lambda x, r: ping_ring_s(x, r, PING_BAND), 2.0, 15.0),
    Fact("transport/submarine", "the ship's 60 Hz power hums over the rest (dB)", tone_over_roar_db(57, 63),
         10.0, 40.0),
]
