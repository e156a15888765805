"""Facts of the creatures' recordings: the crickets' carrier and rhythms, the
woodpecker's blows and rolls, the frogs' pulse rates, how often the owls, crows, gulls
and a village's dogs call, and what the birds' chorus and the rainforest's insects are
made of."""
import numpy as np
from scipy import signal

from facts import Fact
from facts_water import ringing_peaks
from measure import band_energy, envelope, mono


def carrier_hz(x, rate, low_hz=2000.0, high_hz=12000.0):
    """The strongest frequency between two bounds (Welch spectrum, 6 Hz bins)."""
    freqs, power = signal.welch(mono(x), rate, nperseg=8192)
    band = (freqs >= low_hz) & (freqs < high_hz)
    return float(freqs[band][np.argmax(power[band])])


def rhythm_hz(x, rate, low_hz, high_hz, band=(None, None), stand_db=6.0, step_s=0.002):
    """The strongest rate at which the level (in a band) beats between `low_hz` and
    `high_hz`: the peak of the envelope's modulation spectrum, if it stands `stand_db`
    above that range's median; 0 when nothing beats there."""
    env, steps = envelope(x, rate, *band, step_s=step_s)
    spectrum = np.abs(np.fft.rfft(env - env.mean())) ** 2
    freqs = np.fft.rfftfreq(env.size, 1 / steps)
    # A little smoothing gathers a rhythm that wanders by a few percent into one peak.
    spectrum = np.convolve(spectrum, np.ones(9) / 9, mode="same")
    inside = (freqs >= low_hz) & (freqs <= high_hz)
    peak = np.argmax(spectrum[inside])
    if spectrum[inside][peak] < 10 ** (stand_db / 10) * np.median(spectrum[inside]):
        return 0.0
    return float(freqs[inside][peak])


def tonal_share(x, rate, low_hz=1000.0, high_hz=10000.0):
    """The fraction of 20 ms frames in which a tone rings out of the band: high for
    whistled song, low for rustle and hiss."""
    peaks, frames = ringing_peaks(x, rate, low_hz, high_hz)
    return peaks.size / frames


def tone_spread_octaves(x, rate, low_hz=1000.0, high_hz=10000.0):
    """How widely the ringing tones spread in pitch: the interquartile range (octaves)
    of each ringing frame's strongest frequency. Many species singing glides spread over
    an octave or more; one insect's carrier stays within a fraction of one."""
    peaks, _ = ringing_peaks(x, rate, low_hz, high_hz)
    if peaks.size < 10:
        return 0.0
    q1, q3 = np.percentile(np.log2(peaks), [25, 75])
    return float(q3 - q1)


def bursts_per_minute(x, rate, band=(None, None), prominence_db=8.0, apart_s=1.5, smooth_s=0.3):
    """How many bursts (a drum roll, a bout of calls) come a minute: peaks of the level in
    a band (50 ms steps, smoothed over `smooth_s`) standing `prominence_db` above the
    troughs around them, at least `apart_s` apart, counted round the loop."""
    env, steps = envelope(x, rate, *band, step_s=0.05)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    width = max(1, int(smooth_s * steps))
    # Three turns of the circle, counting the middle one, so a burst on the seam counts once.
    turns = np.convolve(np.concatenate([db, db, db]), np.ones(width) / width, mode="same")
    peaks, _ = signal.find_peaks(turns, prominence=prominence_db, distance=int(apart_s * steps))
    middle = peaks[(peaks >= db.size) & (peaks < 2 * db.size)]
    return float(middle.size / (x.shape[-1] / rate / 60))


def quiet_share(x, rate, band=(None, None), below_db=25.0):
    """The share of the loop (0.1 s steps) in which a band lies `below_db` under its
    loudest moments (98th percentile): the silences between calls."""
    env, _ = envelope(x, rate, *band, step_s=0.1)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    return float(np.mean(db < np.percentile(db, 98) - below_db))


def calls_heard(x, rate, band, below_db=14.0, bout_gap_s=1.0):
    """The calls that stand out in a band: stretches of the level (10 ms steps, smoothed
    over 50 ms) within `below_db` of its loudest (99th percentile) and at least 50 ms
    long, as their starts (s) and lengths (s), in order round the loop from a quiet
    moment; and the calls grouped into bouts wherever more than `bout_gap_s` passes
    between starts, as each bout's count."""
    env, steps = envelope(x, rate, *band, step_s=0.01)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    db = np.convolve(np.concatenate([db[-2:], db, db[:2]]), np.ones(5) / 5, mode="same")[2:-2]
    loud = db > np.percentile(db, 99) - below_db
    # Read round the circle from a quiet step, so a call across the seam counts once.
    shift = int(np.argmin(loud))
    edges = np.diff(np.concatenate([[0], np.roll(loud, -shift).astype(int), [0]]))
    starts, stops = np.flatnonzero(edges == 1), np.flatnonzero(edges == -1)
    # A blip of a few steps is a far call's peak poking through, not a call heard.
    kept = stops - starts >= 0.05 * steps
    starts, stops = starts[kept], stops[kept]
    times = (starts + shift) / steps
    breaks = np.flatnonzero(np.diff(starts) / steps > bout_gap_s)
    sizes = np.diff(np.concatenate([[0], breaks + 1, [starts.size]]))
    return times, (stops - starts) / steps, sizes


def median_call_s(x, rate, band, **kw):
    return float(np.median(calls_heard(x, rate, band, **kw)[1]))


def median_bout(x, rate, band, **kw):
    return float(np.median(calls_heard(x, rate, band, **kw)[2]))


def bouts_per_minute(x, rate, band, **kw):
    return float(calls_heard(x, rate, band, **kw)[2].size / (x.shape[-1] / rate / 60))


CRICKET_BAND = (3500, 6000)
WOOD_BAND = (400, 6000)
HOOT_BAND = (300, 700)
CAW_BAND = (800, 2500)
GULL_BAND = (800, 4000)

FACTS = [
    Fact("animals/crickets", "carrier (Hz)", carrier_hz, 4000, 5000),
    Fact("animals/crickets", "pulses per second in a chirp",
         lambda x, r: rhythm_hz(x, r, 15, 60, CRICKET_BAND), 25, 35),
    Fact("animals/crickets", "chirps per second",
         lambda x, r: rhythm_hz(x, r, 1.0, 8.0, CRICKET_BAND, step_s=0.01), 2, 4),
    Fact("animals/woodpecker", "blows per second in a roll",
         lambda x, r: rhythm_hz(x, r, 10, 40, WOOD_BAND), 15, 25),
    Fact("animals/woodpecker", "rolls a minute (two birds)",
         lambda x, r: bursts_per_minute(x, r, WOOD_BAND, apart_s=1.5), 5, 16),
    Fact("animals/owl", "pitch of the hoots (Hz)", lambda x, r: carrier_hz(x, r, 250, 1000), 380, 520),
    Fact("animals/owl", "hoots a minute, near and answering",
         lambda x, r: bursts_per_minute(x, r, HOOT_BAND, apart_s=0.5, smooth_s=0.2), 6, 16),
    Fact("animals/owl", "share of the loop silent between hoots", lambda x, r: quiet_share(x, r, (250, 1000)),
         0.65, 0.95),
    Fact("animals/crows", "share of 0.3–8 kHz between 1 and 2 kHz (the caws' resonances)",
         lambda x, r: band_energy(x, r, 1000, 2000) / band_energy(x, r, 300, 8000), 0.4, 0.8),
    Fact("animals/crows", "length of a caw (s, median)", lambda x, r: median_call_s(x, r, CAW_BAND), 0.1, 0.4),
    Fact("animals/crows", "caws in a bout (median)", lambda x, r: median_bout(x, r, CAW_BAND), 2, 5),
    Fact("animals/crows", "bouts a minute, five crows", lambda x, r: bouts_per_minute(x, r, CAW_BAND), 5, 20),
    Fact("animals/frog", "pulses a second in the big frogs' croaks",
         lambda x, r: rhythm_hz(x, r, 20, 80, (300, 1000)), 28, 40),
    Fact("animals/frog", "pulses a second in the creaking calls",
         lambda x, r: rhythm_hz(x, r, 45, 70, (1000, 1600), stand_db=10), 45, 65),
    Fact("animals/frog", "share of moments a peep rings near 3 kHz", lambda x, r: tonal_share(x, r, 2400, 3600),
         0.3, 0.9),
    Fact("animals/seagulls", "laughing notes a second", lambda x, r: rhythm_hz(x, r, 2, 8, GULL_BAND, step_s=0.01),
         3, 6),
    Fact("animals/seagulls", "share of 0.3–8 kHz above 2 kHz (a gull's high, rasping cry)",
         lambda x, r: band_energy(x, r, 2000, 8000) / band_energy(x, r, 300, 8000), 0.25, 0.6),
    Fact("animals/seagulls", "calls a minute, four gulls", lambda x, r: bouts_per_minute(x, r, GULL_BAND), 6, 20),
    Fact("nature/jungle", "share of energy in 5–12 kHz (the insects)", lambda x, r: band_energy(x, r, 5000, 12000),
         0.45, 0.8),
    Fact("nature/jungle", "share of moments an insect rings in 5–11 kHz", lambda x, r: tonal_share(x, r, 5000, 11000),
         0.9, 1.0),
    Fact("nature/jungle", "bush crickets' pulses a second", lambda x, r: rhythm_hz(x, r, 30, 90, (7000, 11000)),
         40, 80),
    Fact("nature/jungle", "howler roars a minute (swells below 700 Hz)",
         lambda x, r: bursts_per_minute(x, r, (150, 700), apart_s=10, smooth_s=1.0), 1, 4),
    Fact("places/night-village", "cricket chirps a second",
         lambda x, r: rhythm_hz(x, r, 1.0, 8.0, CRICKET_BAND, step_s=0.01), 2, 4),
    Fact("places/night-village", "bouts of a far dog's barking a minute (swells at 0.5–1.6 kHz)",
         lambda x, r: bursts_per_minute(x, r, (500, 1600), prominence_db=12, apart_s=5, smooth_s=1.0), 1.5, 4.5),
    Fact("places/night-village", "share of the loop quiet below the crickets (0.3–1.8 kHz)",
         lambda x, r: quiet_share(x, r, (300, 1800)), 0.78, 0.97),
    Fact("animals/birds", "share of moments a whistled note rings", tonal_share, 0.5, 1.0),
    Fact("animals/birds", "spread of the notes' pitches (octaves, interquartile)", tone_spread_octaves, 0.8, 3.0),
]
