"""Facts of machines and the objects that go round: a fan's blades passing at blades ×
rpm / 60, a record's scratch once a turn with the loop a whole number of turns, wipers
at their stroke rate, a washer's drum reversing and a dryer's turning, bubbles in a tank
and a pot ringing at their sizes' pitches, a radio's whistles gliding as its dial turns."""
import numpy as np
from scipy import signal

from facts import Fact
from facts_water import pitch_spread_octaves, ringing_peaks
from measure import envelope, periodicity

FAN = "things/ceiling-fan"
VINYL = "things/vinyl-effect"
WIPERS = "things/windshield-wipers"
BUBBLES = "things/bubbles"
BOILING = "things/boiling-water"
WASHER = "things/washing-machine"
DRYER = "things/dryer"
RADIO = "things/tuning-radio"


def modulation_hz(low_hz, high_hz, band=(None, None), step_s=0.005):
    """The rate at which a band's level swings most strongly between two rates: the
    highest line of the level's spectrum there (a blade passing, a shaft turning)."""
    def measure(x, rate):
        env, steps = envelope(x, rate, band[0], band[1], step_s)
        spectrum = np.abs(np.fft.rfft(env - env.mean()))
        hz = np.fft.rfftfreq(env.size, 1 / steps)
        inside = (hz >= low_hz) & (hz <= high_hz)
        return float(hz[inside][np.argmax(spectrum[inside])])
    return measure


def recurrences(x, rate, low_s, high_s, band=(300, 3000), step_s=0.005):
    """The times (s) of an event that recurs once a period between two lengths (a
    scratch once a turn): the period from the level's autocorrelation, then in each
    period the loudest moment of the level (smoothed over 20 ms) near where the event
    is due, and the period refined as the slope through those times."""
    env, steps = envelope(x, rate, band[0], band[1], step_s)
    power = env ** 2
    width = max(1, int(0.02 * steps))
    power = np.fft.irfft(np.fft.rfft(power) * np.fft.rfft(np.roll(np.r_[np.ones(width), np.zeros(power.size - width)],
                                                                  -width // 2)), power.size)
    period, _ = periodicity(x, rate, low_s, high_s, band[0], band[1], step_s)
    count = int(power.size / steps / period + 1e-3)
    at = (np.arange(count)[:, None] * period * steps).astype(int)
    folded = power[(at + np.arange(int(period * steps))[None, :]) % power.size].sum(axis=0)
    first = int(np.argmax(folded))
    # Every recurrence the loop holds, the last one perhaps in a turn the wrap cuts short.
    count = int((power.size - first) / (period * steps) - 1e-3) + 1
    times = []
    for k in range(count):
        due = first + int(round(k * period * steps))
        window = np.arange(due - int(0.1 * steps), due + int(0.1 * steps) + 1)
        times.append(window[np.argmax(power[window % power.size])] / steps)
    return np.array(times), float(np.polyfit(np.arange(count), times, 1)[0])


def turn_s(x, rate):
    """The period of a recurring event, refined over the loop's every recurrence."""
    return recurrences(x, rate, 1.2, 2.5)[1]


def wrap_gap_turns(x, rate):
    """The gap across the loop's wrap from the event's last recurrence to its first, in
    periods: 1 when the loop is a whole number of them, a fraction more or less when the
    loop cuts a turn short or lets it run over."""
    times, period = recurrences(x, rate, 1.2, 2.5)
    return float((times[0] + x.shape[-1] / rate - times[-1]) / period)


def per_minute(low_s, high_s, band):
    """How many times a minute the level in a band repeats itself: 60 over the strongest
    period of its envelope between two lengths."""
    def measure(x, rate):
        return 60 / periodicity(x, rate, low_s, high_s, band[0], band[1], step_s=0.01)[0]
    return measure


def circular_period_s(low_s, high_s, step_s=0.1):
    """The strongest period of the level between two lengths, from its autocorrelation
    round the loop's circle (a loop has no edges to bias it towards short lags)."""
    def measure(x, rate):
        env, steps = envelope(x, rate, step_s=step_s)
        env = env - env.mean()
        auto = np.fft.irfft(np.abs(np.fft.rfft(env)) ** 2, env.size)
        lo, hi = int(low_s * steps), int(high_s * steps) + 1
        return float((lo + np.argmax(auto[lo:hi])) / steps)
    return measure


def ringing_pitch_hz(percentile, low_hz=300.0, high_hz=9000.0):
    """A percentile of the pitches that ring out of the sound (a bubble as it pinches
    off), over the loop's 20 ms frames."""
    def measure(x, rate):
        peaks, _ = ringing_peaks(x, rate, low_hz, high_hz)
        return float(np.percentile(peaks, percentile)) if peaks.size else 0.0
    return measure


def minnaert_hz(radius_m):
    return 3.0 / radius_m


def gliding_share(x, rate, low_hz=300.0, high_hz=8000.0, stand_db=15.0, frame_s=0.04):
    """Of the moments a tone stands out of the sound (in frames of `frame_s`, half
    overlapping), the share whose pitch moves on smoothly to the next frame, by 0.5–15 kHz
    a second: a whistle sliding as a dial turns, rather than a steady tone (slower) or a
    new event at another pitch (a jump)."""
    y = x.mean(axis=0)
    freqs, _, power = signal.stft(y, rate, nperseg=int(frame_s * rate))
    band = (freqs >= low_hz) & (freqs < high_hz)
    power = np.abs(power[band]) ** 2
    power /= np.maximum(np.median(power, axis=1, keepdims=True), 1e-30)
    tonal = power.max(axis=0) >= 10 ** (stand_db / 10) * np.maximum(np.median(power, axis=0), 1e-30)
    peak = freqs[band][np.argmax(power, axis=0)]
    moves = np.abs(np.diff(peak))[tonal[1:] & tonal[:-1]] / (frame_s / 2)
    return float(np.mean((moves >= 500) & (moves <= 15000))) if moves.size else 0.0


FACTS = [
    # Four blades at 180 rpm: 4 × 180 / 60 = 12 passes a second.
    Fact(FAN, "blade-pass rate of the whoosh (Hz)", modulation_hz(5, 40, (200, 2000)), 11.5, 12.5),
    # The blades are not quite alike and the mount ticks once a turn: 3 turns a second.
    Fact(FAN, "once-a-turn rate of the tick and the blades' unevenness (Hz)", modulation_hz(1, 8, (2000, 6000)),
         2.9, 3.1),
    # 33⅓ rpm: a turn every 1.8 s, the scratch coming round with it.
    Fact(VINYL, "the scratch's period (s)", turn_s, 1.78, 1.82),
    # The loop holds whole turns, so across the wrap the scratch keeps its time.
    Fact(VINYL, "the scratch's gap across the wrap (turns)", wrap_gap_turns, 0.97, 1.03),
    # Wipers sweep 45–60 strokes a minute, each a swish that swells mid-stroke.
    Fact(WIPERS, "swishes a minute", per_minute(0.6, 3.0, (1000, 6000)), 45, 60),
    # Bubbles ring at 3 / radius: the ornament's 3.2 mm ones near 940 Hz are the lowest,
    # the airstones' 0.5 mm ones near 6 kHz the highest; nothing rings far outside them.
    Fact(BUBBLES, "lowest ringing pitches, 5th percentile (Hz)", ringing_pitch_hz(5),
         0.85 * minnaert_hz(3.2e-3), 1.15 * minnaert_hz(3.2e-3)),
    Fact(BUBBLES, "highest ringing pitches, 95th percentile (Hz)", ringing_pitch_hz(95),
         0.85 * minnaert_hz(0.5e-3), 1.15 * minnaert_hz(0.5e-3)),
    # A rolling boil's biggest bubbles, 6 mm in radius, ring lowest, near 500 Hz...
    Fact(BOILING, "lowest ringing pitches, 5th percentile (Hz)", ringing_pitch_hz(5),
         0.85 * minnaert_hz(6e-3), 1.15 * minnaert_hz(6e-3)),
    # ...and bubbles of every size to half a millimetre spread their pitches over an octave
    # or more, where bubbles of one size keep within a fraction of one.
    Fact(BOILING, "bubbles ring at many pitches (octaves, interquartile)",
         lambda x, r: pitch_spread_octaves(x, r, 300, 9000), 0.8, 3.0),
    # The drum turns one way, rests and turns back: a reversal every 10–15 s, here 12.
    Fact(WASHER, "the drum's reversal period (s)", circular_period_s(6, 20), 11.5, 12.5),
    # While it turns, its three lifters let the load fall 2.5 times a second (50 rpm).
    Fact(WASHER, "sloshes a second while the drum turns", modulation_hz(1.5, 4.0, (None, 300)), 2.2, 2.8),
    # A dryer's drum turns in under a second (0.9 s here): the zip clicks on the steel and
    # the clothes' thumps come round with it.
    Fact(DRYER, "the drum's turn, from the zip's clicks (s)",
         lambda x, r: 1 / modulation_hz(0.5, 2.5, (800, 6000))(x, r), 0.85, 0.95),
    Fact(DRYER, "the drum's turn, from the thumps and the roll (s)",
         lambda x, r: 1 / modulation_hz(0.5, 2.5, (None, 300))(x, r), 0.85, 0.95),
    # Turning the dial slides every carrier's beat note through the passband: most tones
    # heard glide; a bubbling or chirping sound's tones mostly jump from one to the next.
    Fact(RADIO, "share of tones that glide", gliding_share, 0.55, 1.0),
]
