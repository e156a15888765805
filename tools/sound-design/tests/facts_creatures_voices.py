"""Facts of the mammals' and other creatures' voices: the purr's pulse rate and breathing,
the hive's bands, the hoofbeats' grouping, the howls' pitch and how often the others call."""
import numpy as np
from scipy import ndimage, signal

from facts import Fact
from measure import band_energy, envelope, mono, onsets

PURR_BAND = (60, 2000)


def _pulse_rate(env, steps, low_hz=18.0, high_hz=34.0):
    """The strongest repetition rate of an envelope between two rates (interpolated
    between lags) and its strength (normalised autocorrelation)."""
    centred = env - env.mean()
    auto = np.fft.irfft(np.abs(np.fft.rfft(centred, 2 * centred.size)) ** 2)[: centred.size]
    auto /= auto[0] or 1.0
    lo, hi = int(steps / high_hz), int(steps / low_hz) + 1
    k = lo + int(np.argmax(auto[lo:hi]))
    bend = auto[k - 1] - 2 * auto[k] + auto[k + 1]
    shift = 0.5 * (auto[k - 1] - auto[k + 1]) / bend if bend else 0.0
    return steps / (k + shift), float(auto[k])


def purr_phases(x, rate):
    """The purr's breaths, in and out: runs of at least 0.4 s where the level stays within
    12 dB of its median, each with its pulse rate, how regular its pulses are and its
    power, in order round the loop."""
    env, steps = envelope(x, rate, *PURR_BAND, step_s=0.01)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    # Read from the quietest moment on, so no breath straddles the seam.
    first = int(np.argmin(db))
    voiced = np.roll(db > np.median(db) - 12, -first).astype(int)
    edges = np.flatnonzero(np.diff(voiced)) + 1
    fine, fine_steps = envelope(x, rate, *PURR_BAND, step_s=0.0005)
    out = []
    for a, b in zip(edges[:-1], edges[1:]):
        if not voiced[a] or (b - a) / steps < 0.4:
            continue
        span = np.arange(int((a + first) / steps * fine_steps), int((b + first) / steps * fine_steps)) % fine.size
        hz, strength = _pulse_rate(fine[span], fine_steps)
        out.append((hz, strength, float(np.mean(fine[span] ** 2))))
    return np.array(out).reshape(-1, 3)


def _regular(phases, strength=0.35):
    return phases[phases[:, 1] >= strength]


def purr_rate_hz(x, rate):
    """The median pulse rate of the breaths that pulse regularly (nan if few do)."""
    regular = _regular(purr_phases(x, rate))
    return float(np.median(regular[:, 0])) if len(regular) >= 10 else float("nan")


def purr_regular_share(x, rate):
    """The share of breaths whose level repeats at a pulse rate (autocorrelation ≥ 0.35)."""
    phases = purr_phases(x, rate)
    return float(np.mean(phases[:, 1] >= 0.35)) if len(phases) else 0.0


def louder_breath_faster_hz(x, rate):
    """Between each breath and the next, how much faster the louder one pulses: positive
    when the stronger exhale runs quicker than the inhale (nan if few breaths pulse)."""
    regular = _regular(purr_phases(x, rate))
    if len(regular) < 10:
        return float("nan")
    hz, power = regular[:, 0], regular[:, 2]
    return float(np.median(np.sign(power[1:] - power[:-1]) * (hz[1:] - hz[:-1])))


def breaths_per_minute(x, rate):
    """Breaths in and out, each counted, per minute."""
    return len(purr_phases(x, rate)) / (x.shape[-1] / rate / 60)


def _welch(x, rate):
    return signal.welch(mono(x), rate, nperseg=16384)


def hum_hz(x, rate, low_hz=190.0, high_hz=400.0):
    """The strongest frequency between two bounds."""
    freqs, power = _welch(x, rate)
    band = (freqs >= low_hz) & (freqs < high_hz)
    return float(freqs[band][np.argmax(power[band])])


def harmonic_contrast_db(x, rate):
    """How far the hum's second harmonic stands over the spectrum halfway between its
    first two (dB, each over ±3 %): many bees near one wingbeat make harmonics; a band of
    noise falls evenly instead."""
    freqs, power = _welch(x, rate)
    first = hum_hz(x, rate)

    def level(hz):
        return 10 * np.log10(power[(freqs >= 0.97 * hz) & (freqs <= 1.03 * hz)].mean())

    return float(level(2 * first) - level(1.5 * first))


def flybys_per_minute(x, rate):
    """Bees passing close: the 2–8 kHz level (0.1 s steps) rising through 12 dB over its
    median, counted a minute."""
    env, _ = envelope(x, rate, 2000, 8000, step_s=0.1)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    above = db - np.median(db) > 12
    return float(np.sum(above & ~np.roll(above, 1)) / (x.shape[-1] / rate / 60))


def hoofbeats(x, rate, band=(300, 6000)):
    """Times (s) of the hoofbeats: peaks of the band's Hilbert envelope (smoothed below
    30 Hz, in 5 ms steps) standing 6 dB over the dips on either side, at least 40 ms
    apart, read round the loop's circle."""
    y = signal.sosfiltfilt(signal.butter(4, band, "bandpass", fs=rate, output="sos"), mono(x))
    env = signal.sosfiltfilt(signal.butter(2, 30, fs=rate, output="sos"), np.abs(signal.hilbert(y)))
    step = int(0.005 * rate)
    db = 20 * np.log10(np.maximum(env[::step], 1e-9))
    steps = rate / step
    pad = int(steps)
    peaks, _ = signal.find_peaks(np.concatenate([db[-pad:], db, db[:pad]]), distance=int(0.04 * steps), prominence=6)
    peaks -= pad
    return peaks[(peaks >= 0) & (peaks < db.size)] / steps


def strides(x, rate, suspension_s=0.16):
    """The number of hoofbeats in each stride: runs of beats closer than `suspension_s`,
    a stride ending where all four feet are off the ground."""
    beats = hoofbeats(x, rate)
    gaps = np.diff(np.append(beats, beats[0] + x.shape[-1] / rate))
    ends = np.flatnonzero(gaps > suspension_s)
    if ends.size == 0:
        return np.array([beats.size])
    return np.diff(np.append(ends, ends[0] + beats.size))


def fundamentals(x, rate, low_hz=100.0, high_hz=1000.0, stand_db=15.0, frame_s=0.1):
    """Per frame (8192 samples every `frame_s`): the fundamental, taken as the lowest
    spectral line between two frequencies that stands `stand_db` over the spectrum round
    it (±180 Hz) and within 20 dB of the strongest such line (a formant may lift the
    second harmonic over the first); nan where no line stands out."""
    y = mono(x)
    size, hop = 8192, int(frame_s * rate)
    frames = np.stack([y[s:s + size] for s in range(0, y.size - size, hop)]) * np.hanning(size)
    db = 10 * np.log10(np.abs(np.fft.rfft(frames, axis=1)) ** 2 + 1e-20)
    freqs = np.fft.rfftfreq(size, 1 / rate)
    band = (freqs >= low_hz) & (freqs < high_hz)
    above = (db - ndimage.median_filter(db, size=(1, 61), mode="nearest"))[:, band]
    standing = np.where(above >= stand_db, db[:, band], -np.inf)
    voiced = np.isfinite(standing.max(axis=1))
    # Local maxima only, so a line's skirt does not count as a lower line.
    peak = np.zeros_like(standing, dtype=bool)
    peak[:, 1:-1] = (standing[:, 1:-1] >= standing[:, :-2]) & (standing[:, 1:-1] >= standing[:, 2:])
    strong = peak & (standing >= standing.max(axis=1, keepdims=True) - 20)
    return np.where(voiced, freqs[band][np.argmax(strong, axis=1)], np.nan)


def voice_pitches(x, rate, low_hz=100.0, high_hz=1000.0, frame_s=0.1):
    """The fundamentals of the frames that have one, and the share of frames that do."""
    f0 = fundamentals(x, rate, low_hz, high_hz, frame_s=frame_s)
    return f0[np.isfinite(f0)], float(np.mean(np.isfinite(f0)))


def calls_per_minute(x, rate, low_hz, high_hz, shortest_s=0.4, frame_s=0.05, bridge_s=0.15):
    """Calls: runs of frames with a fundamental between two frequencies, at least
    `shortest_s` long, gaps under `bridge_s` bridged; counted a minute."""
    voiced = np.isfinite(fundamentals(x, rate, low_hz, high_hz, frame_s=frame_s))
    # Bridge short dropouts (a frame lost under a bell strike or a harmonic crossing).
    bridged = ndimage.binary_closing(voiced, np.ones(max(1, int(round(bridge_s / frame_s))) + 1, dtype=bool))
    labels, count = ndimage.label(bridged)
    lengths = np.bincount(labels.ravel())[1:] * frame_s
    return float(np.sum(lengths >= shortest_s) / (x.shape[-1] / rate / 60))


def quaver(x, rate, band=(400, 4000)):
    """How fast a voice quavers and how clearly: the level (dB, 5 ms steps) of each loud
    stretch of 0.3 s or more, its slow course taken off, analysed for a beat between 6 and
    20 Hz; returns the beat's rate and how far it stands over the median of 4–40 Hz (dB)."""
    env, steps = envelope(x, rate, *band, step_s=0.005)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    labels, count = ndimage.label(ndimage.binary_closing(db > np.percentile(db, 70), np.ones(5, dtype=bool)))
    size = int(steps)
    power = np.zeros(size // 2 + 1)
    for k in range(1, count + 1):
        run = db[np.flatnonzero(labels == k)[:size]]
        if run.size < 0.3 * steps:
            continue
        course = np.polyval(np.polyfit(np.arange(run.size), run, 2), np.arange(run.size))
        power += np.abs(np.fft.rfft((run - course) * np.hanning(run.size), size)) ** 2
    freqs = np.fft.rfftfreq(size, 1 / steps)
    beat = (freqs >= 6) & (freqs <= 20)
    peak = int(np.argmax(power[beat]))
    around = np.median(power[(freqs >= 4) & (freqs <= 40)])
    return float(freqs[beat][peak]), float(10 * np.log10(power[beat][peak] / around))


def quaver_hz(x, rate):
    """The quaver's rate, if it stands 6 dB out; 0 if the voices hold steady."""
    hz, stands = quaver(x, rate)
    return hz if stands >= 6 else 0.0


def pitch_share(x, rate, low_hz, high_hz):
    """The share of voiced frames (50 ms) whose fundamental lies between two frequencies."""
    f0, _ = voice_pitches(x, rate, 120, 1000, frame_s=0.05)
    return float(np.mean((f0 >= low_hz) & (f0 < high_hz)))


def bark_gaps(x, rate):
    """The gaps (s) between barks round the loop: sudden rises of the 300–4000 Hz level by
    10 dB, at least 0.1 s apart."""
    starts = onsets(x, rate, 300, 4000, rise_db=10, gap_s=0.1)
    return np.diff(np.append(starts, starts[0] + x.shape[-1] / rate))


def per_minute(count, x, rate):
    return float(count / (x.shape[-1] / rate / 60))


def long_loud_calls_per_minute(x, rate, band=(900, 2500), over_db=15.0, shortest_s=0.25):
    """Loud, long calls: stretches where the band's level (20 ms steps) stands `over_db`
    over its median for at least `shortest_s`, counted a minute."""
    env, steps = envelope(x, rate, *band, step_s=0.02)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    labels, _ = ndimage.label(db - np.median(db) > over_db)
    lengths = np.bincount(labels.ravel())[1:] / steps
    return per_minute(np.sum(lengths >= shortest_s), x, rate)


def fastest_fall_db_s(x, rate):
    """How fast the level can fall (dB per second, the 1st percentile of its slope over
    0.2 s, 50 ms steps smoothed over 0.2 s): a call in a reverberant space dies with the
    space, slowly, where a dry one stops at once."""
    env, steps = envelope(x, rate, 100, 4000, step_s=0.05)
    db = ndimage.uniform_filter1d(20 * np.log10(np.maximum(env, 1e-9)), 4, mode="wrap")
    return float(np.percentile((np.roll(db, -4) - db) / (4 / steps), 1))


FACTS = [
    Fact("animals/cat-purring", "pulses a second while purring", purr_rate_hz, 24.0, 28.0),
    Fact("animals/cat-purring", "share of breaths that pulse regularly", purr_regular_share, 0.8, 1.0),
    Fact("animals/cat-purring", "the louder breath (out) pulses faster than the softer (in), Hz",
         louder_breath_faster_hz, 1.0, 4.0),
    Fact("animals/cat-purring", "breaths in and out a minute (a resting cat: 20–30 cycles)",
         breaths_per_minute, 36.0, 64.0),
    Fact("animals/beehive", "strongest frequency below 1 kHz: the workers' hum (Hz)",
         lambda x, r: hum_hz(x, r, 50, 1000), 200.0, 400.0),
    Fact("animals/beehive", "energy in the working hum and wingbeats, 190–400 Hz",
         lambda x, r: band_energy(x, r, 190, 400), 0.45, 0.85),
    Fact("animals/beehive", "energy in the ventilation, 50–190 Hz", lambda x, r: band_energy(x, r, 50, 190),
         0.1, 0.35),
    Fact("animals/beehive", "energy above 1 kHz (the box muffles the colony)",
         lambda x, r: band_energy(x, r, 1000, 24000), 0.002, 0.06),
    Fact("animals/beehive", "the hum is harmonic: its second harmonic over the spectrum between (dB)",
         harmonic_contrast_db, 5.0, 30.0),
    Fact("animals/beehive", "bees flying close past, a minute", flybys_per_minute, 3.0, 12.0),
    Fact("animals/horse-gallop", "hoofbeats in a stride (the gallop's four)",
         lambda x, r: float(np.median(strides(x, r))), 3.5, 4.5),
    Fact("animals/horse-gallop", "share of strides heard as four beats",
         lambda x, r: float(np.mean(strides(x, r) == 4)), 0.7, 1.0),
    Fact("animals/horse-gallop", "strides a second", lambda x, r: strides(x, r).size / (x.shape[-1] / r), 1.8, 2.5),
    Fact("animals/wolf", "lowest fundamental of the howls, 5th percentile (Hz)",
         lambda x, r: float(np.percentile(voice_pitches(x, r)[0], 5)), 150.0, 400.0),
    Fact("animals/wolf", "highest fundamental of the howls, 95th percentile (Hz)",
         lambda x, r: float(np.percentile(voice_pitches(x, r)[0], 95)), 450.0, 780.0),
    Fact("animals/wolf", "share of the time a howl is heard", lambda x, r: voice_pitches(x, r)[1], 0.3, 0.85),
    Fact("animals/wolf", "howling (a lone howl or a chorus, 1 s or more) a minute",
         lambda x, r: calls_per_minute(x, r, 150, 800, 1.0, frame_s=0.1), 1.0, 6.0),
    Fact("animals/cows", "the moos' fundamental, median (Hz)",
         lambda x, r: float(np.median(voice_pitches(x, r, 70, 400, frame_s=0.05)[0])), 100.0, 150.0),
    Fact("animals/cows", "moos of 0.8 s or more, a minute", lambda x, r: calls_per_minute(x, r, 70, 200, 0.8),
         4.0, 16.0),
    Fact("animals/sheep", "bleats of 0.3 s or more, a minute", lambda x, r: calls_per_minute(x, r, 150, 700, 0.3),
         8.0, 40.0),
    Fact("animals/sheep", "the bleats quaver (Hz)", quaver_hz, 8.0, 16.0),
    Fact("animals/sheep", "ewes: share of voiced frames at 150–300 Hz", lambda x, r: pitch_share(x, r, 150, 300),
         0.25, 0.8),
    Fact("animals/sheep", "lambs: share of voiced frames at 400–700 Hz", lambda x, r: pitch_share(x, r, 400, 700),
         0.25, 0.7),
    Fact("animals/dog-barking", "barks a minute", lambda x, r: per_minute(bark_gaps(x, r).size, x, r), 10.0, 60.0),
    Fact("animals/dog-barking", "barks in a bout, two to four a second: their median gap (s)",
         lambda x, r: float(np.median(bark_gaps(x, r)[bark_gaps(x, r) < 1.0])), 0.25, 0.5),
    Fact("animals/dog-barking", "bouts a minute (apart by 3 s or more)",
         lambda x, r: float(np.sum(bark_gaps(x, r) >= 3.0) / (x.shape[-1] / r / 60)), 2.0, 12.0),
    Fact("animals/chickens", "clucks a minute (sudden rises of the 200–1200 Hz level)",
         lambda x, r: per_minute(onsets(x, r, 200, 1200, rise_db=10, gap_s=0.08).size, x, r), 100.0, 400.0),
    Fact("animals/chickens", "bawks a minute (loud, long, bright calls)", long_loud_calls_per_minute, 0.5, 5.0),
    Fact("animals/chickens", "scratches in the straw a minute (rises of the 4–10 kHz level)",
         lambda x, r: per_minute(onsets(x, r, 4000, 10000, rise_db=10, gap_s=0.1).size, x, r), 60.0, 400.0),
    Fact("animals/whale", "lowest units' fundamental, 5th percentile (Hz)",
         lambda x, r: float(np.percentile(voice_pitches(x, r, 50, 4000)[0], 5)), 80.0, 200.0),
    Fact("animals/whale", "highest units' fundamental, 95th percentile (Hz)",
         lambda x, r: float(np.percentile(voice_pitches(x, r, 50, 4000)[0], 95)), 400.0, 4000.0),
    Fact("animals/whale", "the sea rings on: the level's fastest falls (dB/s)", fastest_fall_db_s, -35.0, -5.0),
    Fact("animals/whale", "moans: share of voiced frames under 200 Hz",
         lambda x, r: float(np.mean(voice_pitches(x, r, 50, 4000)[0] < 200)), 0.3, 0.9),
    Fact("animals/whale", "cries and the tops of whoops: share of voiced frames over 600 Hz",
         lambda x, r: float(np.mean(voice_pitches(x, r, 50, 4000)[0] > 600)), 0.08, 0.5),
]
