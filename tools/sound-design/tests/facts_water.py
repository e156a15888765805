"""Facts of the water's recordings: bubbles at many pitches in the stream, breakers at
their spacing on the shore, single drips in a ringing space, the waterfall's steady roar."""
import numpy as np
from scipy import signal

from facts import Fact
from measure import band_energy, envelope, mono, onsets


def ringing_peaks(x, rate, low_hz=300.0, high_hz=6000.0, frame_s=0.02, stand_db=15.0):
    """The strongest frequency between two bounds in each frame (of `frame_s`) where it
    stands at least `stand_db` above the rest of the band there, each frequency taken
    against its usual level over the loop: the moments something rings (a bubble, a
    drip) rather than hisses."""
    y = mono(x)
    freqs, _, power = signal.stft(y, rate, nperseg=int(frame_s * rate))
    band = (freqs >= low_hz) & (freqs < high_hz)
    power = np.abs(power[band]) ** 2
    # Each frequency against its own usual level, so a coloured hiss reads flat.
    power /= np.maximum(np.median(power, axis=1, keepdims=True), 1e-30)
    rings = power.max(axis=0) >= 10 ** (stand_db / 10) * np.maximum(np.median(power, axis=0), 1e-30)
    return freqs[band][np.argmax(power[:, rings], axis=0)], rings.size


def ringing_share(x, rate, low_hz=300.0, high_hz=6000.0):
    """The fraction of the loop's 20 ms frames in which a tone rings out of the band:
    near zero for a hiss however coloured, high where bubbles keep forming."""
    peaks, frames = ringing_peaks(x, rate, low_hz, high_hz)
    return peaks.size / frames


def pitch_spread_octaves(x, rate, low_hz=300.0, high_hz=6000.0):
    """How widely the ringing pitches spread: the interquartile range, in octaves, of
    the ringing frames' peaks. Bubbles of one size give a fraction of an octave; a
    population of sizes gives one or more."""
    peaks, _ = ringing_peaks(x, rate, low_hz, high_hz)
    if peaks.size < 10:
        return 0.0
    q1, q3 = np.percentile(np.log2(peaks), [25, 75])
    return float(q3 - q1)


def level_swing_db(x, rate, step_s=1.0, low_hz=None, high_hz=None):
    """How far the level swings: the 90th against the 10th percentile of the level in
    steps of `step_s`, optionally in one band."""
    env, _ = envelope(x, rate, low_hz, high_hz, step_s)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    return float(np.percentile(db, 90) - np.percentile(db, 10))


def crests_per_minute(x, rate, prominence_db=6.0, apart_s=4.0):
    """How many waves break a minute: peaks of the level (in quarter seconds, smoothed
    over a second) standing `prominence_db` above the troughs around them, at least
    `apart_s` apart, counted round the loop."""
    env, steps = envelope(x, rate, step_s=0.25)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    db = np.convolve(np.concatenate([db[-4:], db, db[:4]]), np.ones(4) / 4, mode="same")[4:-4]
    # Three turns of the circle, counting the middle one, so peaks near the seam count once.
    turns = np.concatenate([db, db, db])
    peaks, _ = signal.find_peaks(turns, prominence=prominence_db, distance=int(apart_s * steps))
    middle = peaks[(peaks >= db.size) & (peaks < 2 * db.size)]
    return middle.size / (db.size / steps / 60)


def lag_s(x, rate, leading, following, low_s=-4.0, high_s=10.0, step_s=0.1):
    """How long after the level in one band (low, high Hz) the level in another follows
    it: the lag of the highest circular cross-correlation of their energies."""
    levels = []
    for low, high in (leading, following):
        env, steps = envelope(x, rate, low, high, step_s)
        levels.append(env ** 2 - np.mean(env ** 2))
    correlation = np.fft.irfft(np.conj(np.fft.rfft(levels[0])) * np.fft.rfft(levels[1]), levels[0].size)
    lags = np.arange(int(low_s * steps), int(high_s * steps) + 1)
    return float(lags[np.argmax(correlation[lags])] / steps)


def drip_onsets(x, rate):
    """The starts of single drips: the level above 500 Hz leaping 12 dB over its last
    50 ms, a fifth of a second apart at least (so a drip's echoes are not drips)."""
    return onsets(x, rate, low_hz=500, rise_db=12.0, gap_s=0.2)


def drips_per_minute(x, rate):
    return drip_onsets(x, rate).size / (x.shape[-1] / rate / 60)


def ring_after_drip_db(x, rate, after_s=0.3):
    """How strongly a drip's own pitch still sounds `after_s` later, against that pitch
    just before the drip (the median over drips, in dB). Dry, a drip's tone has died
    within a tenth of a second and leaves its pitch as it found it; in a cave the walls
    are still returning it."""
    hop = 256
    freqs, _, power = signal.stft(mono(x), rate, nperseg=1024, noverlap=1024 - hop)
    power = np.abs(power) ** 2
    band = np.flatnonzero((freqs >= 500) & (freqs < 6000))
    frames = rate / hop
    span = int(0.05 * frames)
    lifts = []
    for at in drip_onsets(x, rate):
        i = int(at * frames)
        before, after = i - int(0.1 * frames) - span, i + int(after_s * frames)
        if before < 0 or after + span >= power.shape[1]:
            continue
        pitch = band[np.argmax(power[band, i:i + span].max(axis=1))]
        rows = slice(pitch - 1, pitch + 2)
        lifts.append(10 * np.log10(power[rows, after:after + span].mean() / power[rows, before:before + span].mean()))
    return float(np.median(lifts))


def rising_tones(x, rate, low_hz=500.0, high_hz=6000.0, later_s=0.008):
    """Of the drips that ring with a tone, the share whose pitch climbs: the strongest
    frequency `later_s` after the drip's loudest tonal moment (within 60 ms of its
    onset) against that moment's, at least 4 % higher. A bubble pinched off by a drop's
    crater rises as it nears the surface; a struck resonance or a filtered hiss keeps
    its pitch."""
    y = mono(x)
    hop = 64
    freqs, _, power = signal.stft(y, rate, nperseg=512, noverlap=512 - hop)
    band = (freqs >= low_hz) & (freqs < high_hz)
    power = np.abs(power[band]) ** 2
    frames = rate / hop
    tonal = power.max(axis=0) >= 30 * np.median(power, axis=0)
    rising = toned = 0
    for at in drip_onsets(x, rate):
        start, stop = int(at * frames), int((at + 0.06) * frames)
        window = np.flatnonzero(tonal[start:stop]) + start
        if window.size == 0 or window.max() + later_s * frames >= power.shape[1]:
            continue
        peak = window[np.argmax(power[:, window].max(axis=0))]
        after = peak + int(later_s * frames)
        toned += 1
        rising += freqs[band][np.argmax(power[:, after])] >= 1.04 * freqs[band][np.argmax(power[:, peak])]
    return rising / max(toned, 1)


FACTS = [
    # A hiss of any colour reads 0 here; bubbles forming every few tens of milliseconds ring
    # out of a fifth of the frames or more.
    Fact("nature/river", "share of moments a bubble rings", ringing_share, 0.1, 0.8),
    # Bubbles from a fraction of a millimetre to several (Minnaert: about 500 Hz to 6 kHz)
    # spread over octaves; one size of bubble spreads over a third of one.
    Fact("nature/river", "bubbles ring at many pitches (octaves, interquartile)", pitch_spread_octaves, 0.8, 3.0),
    Fact("nature/river", "energy of the bubbles and rush, 200 Hz–5 kHz", lambda x, r: band_energy(x, r, 200, 5000),
         0.6, 0.95),
    # Breakers 6–12 s apart, never evenly: five to ten a minute.
    Fact("nature/waves", "waves breaking a minute", crests_per_minute, 5.0, 10.0),
    # The crash's low thump comes first; the wash and the backwash's hiss of bursting
    # foam follow seconds later as the water runs up and drains.
    Fact("nature/waves", "the hiss above 6 kHz follows the crash below 300 Hz (s)",
         lambda x, r: lag_s(x, r, (None, 300), (6000, None)), 1.0, 6.0),
    Fact("nature/waves", "the level swings between breakers and the lull (dB)",
         lambda x, r: level_swing_db(x, r, step_s=0.5), 8.0, 30.0),
    # Several places in the roof, each dripping every few seconds: a drip a second or two.
    Fact("nature/droplets", "drips a minute", drips_per_minute, 20.0, 80.0),
    # Most drips into a pool pinch off a bubble, whose tone climbs as it surfaces.
    Fact("nature/droplets", "share of ringing drips whose tone rises", rising_tones, 0.5, 1.0),
    # A cave's walls return a drip for seconds (reverberation near 3 s loses only 6 dB in
    # 0.3 s), so its pitch still stands above what sounded there before it; dry, it reads 0.
    Fact("nature/droplets", "a drip's pitch still rings 0.3 s on (dB over before it)", ring_after_drip_db, 4.0, 30.0),
    # Falling water hitting its pool by the tonne: steady within a couple of dB from second
    # to second, however it churns.
    Fact("nature/waterfall", "the roar holds its level (dB)", level_swing_db, 0.0, 3.0),
    Fact("nature/waterfall", "low rumble: energy below 200 Hz", lambda x, r: band_energy(x, r, 20, 200), 0.15, 0.5),
    # Its bubbles are too many to ring out one by one, as the stream's do.
    Fact("nature/waterfall", "share of moments a single bubble rings out", ringing_share, 0.0, 0.05),
]
