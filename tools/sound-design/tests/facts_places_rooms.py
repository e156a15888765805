"""Facts of the places heard through their rooms: each room's decay as its design
gives it, measured on the rendered audio; the temple's knocks and its bell; the
carousel's beat; the library's hush."""
import numpy as np

from designer import library, loudness
from facts import Fact
from facts_water import ringing_share
from measure import band_energy, centroid_hz, envelope, mono, onsets, periodicity
from measure_rooms import octave_decay_s


def free_decay_s(low_hz, high_hz, quiet_s=1.5, span_db=20.0, loudest=None):
    """The room's reverberation time as the recording shows it, in one band: after each
    sound that starts clearly (its level leaping 10 dB), stands `span_db` over the
    recording's floor and is followed by no other for `quiet_s`, the slope of its level
    from 5 dB under its peak down `span_db` more (or to 5 dB over the floor), as the
    time to fall 60 dB; the median over such sounds (or over the `loudest` of them,
    where softer sounds fade at their own pace, slower than the room's). Dry, a sound
    dies within a fraction of a second; in a hall, at the hall's pace."""
    def measure(x, rate):
        env, steps = envelope(x, rate, low_hz, high_hz, 0.01)
        db = np.convolve(20 * np.log10(np.maximum(env, 1e-9)), np.ones(5) / 5, "same")
        floor = np.percentile(db, 10)
        starts = (onsets(x, rate, low_hz, high_hz, rise_db=10, gap_s=0.1, step_s=0.01) * steps).astype(int)
        decays = []
        for start, following in zip(starts, np.append(starts[1:], db.size)):
            if (following - start) / steps < quiet_s:
                continue
            top = start + int(np.argmax(db[start:start + int(0.3 * steps)]))
            fall = db[top:following]
            if db[top] - floor < span_db:
                continue
            begin = int(np.argmax(fall < db[top] - 5))
            end = int(np.argmax(fall < max(db[top] - 5 - span_db, floor + 5)))
            if begin == 0 or end < begin + 5:
                continue
            slope = np.polyfit(np.arange(begin, end) / steps, fall[begin:end], 1)[0]
            decays.append((db[top], -60 / slope if slope < 0 else np.inf))
        decays = [decay for _, decay in sorted(decays, reverse=True)[:loudest]]
        return float(np.median(decays)) if decays else 0.0
    return measure


def designed(key, room_name, band_hz):
    """The reverberation time a recipe's room is designed with, in one band."""
    room = getattr(library.load(key), room_name)
    return float(dict(zip([125, 250, 500, 1000, 2000, 4000, 8000], room.rt60()))[band_hz])


FISH_BAND = (1500, 4000)   # the wooden fish's upper modes and its mallet's click


def knock_period(x, rate):
    """The wooden fish's beat: the strongest period of the level in its band between
    0.3 and 1 s."""
    return periodicity(x, rate, 0.3, 1.0, *FISH_BAND)[0]


def knock_clarity_db(x, rate):
    """How far the knock stands out of its beat: the level folded at the beat's period
    (the median over the loop's beats at each moment of the beat, so no single loud
    sound decides it), its peak over its median, in dB. A steady beat folds into a
    peak; sounds at random fold flat at any period."""
    period = knock_period(x, rate)
    env, steps = envelope(x, rate, *FISH_BAND, step_s=0.002)
    width = period * steps
    beats = int(env.size / width)
    index = (np.arange(beats)[:, None] * width + np.arange(int(width))[None, :]).astype(int)
    folded = np.median(env[index] ** 2, axis=0)
    return float(10 * np.log10(folded.max() / np.median(folded)))


def bell_partial(low_ratio, high_ratio):
    """A struck bell's partial over its hum: 12 s of the ring from just after the
    loudest onset between 60 and 95 Hz (under the chant's lowest note), the hum the
    strongest line there, the partial the strongest between `low_ratio` and
    `high_ratio` times it. A chant's harmonics wander with its singers and spread; a
    bell's partials are sharp lines."""
    def measure(x, rate):
        env, steps = envelope(x, rate, 60, 95, 0.05)
        db = 20 * np.log10(np.maximum(env, 1e-9))
        struck = (int(np.argmax(db[4:] - db[:-4])) + 4) / steps
        n = 12 * rate
        ring = np.roll(mono(x), -int((struck + 0.3) * rate))[:n] * np.hanning(n)
        spectrum, freqs = np.abs(np.fft.rfft(ring)), np.fft.rfftfreq(n, 1 / rate)

        def line(low, high):
            band = (freqs >= low) & (freqs < high)
            return freqs[band][np.argmax(spectrum[band])]
        hum = line(60, 95)
        return float(line(low_ratio * hum, high_ratio * hum) / hum)
    return measure


def loudness_range(x, rate):
    return loudness.loudness_range(x, rate)


def hush_under_events_lu(x, rate):
    """How far the usual moment sits under the whole (integrated loudness over the
    median momentary loudness, LU): little where a steady hush carries the loudness
    and events are soft and few; far where silence is the usual moment and events
    make the loudness."""
    return float(loudness.integrated(x, rate) - np.median(loudness.block_loudness(x, rate)))


def loudest_over_usual_lu(x, rate):
    """How far the loudest moments (99th percentile of momentary loudness) stand over
    the usual one (its median), LU."""
    blocks = loudness.block_loudness(x, rate)
    return float(np.percentile(blocks, 99) - np.median(blocks))


def beeper(strength=False):
    """The reversing alarm's cycle: the strongest period of the level around its tone
    (1.1–1.3 kHz) between 0.5 and 2 s, or how strongly it repeats."""
    def measure(x, rate):
        period, how_strong = periodicity(x, rate, 0.5, 2.0, 1100, 1300)
        return how_strong if strength else period
    return measure


def bar_s(x, rate):
    """The waltz's bar: the strongest period, between 0.8 and 1.5 s, of the level where
    the bass drum and the bass pipe sound on each bar's first beat (40–90 Hz)."""
    return periodicity(x, rate, 0.8, 1.5, 40, 90)[0]


def bars_off_whole(x, rate):
    """How far the loop is from a whole number of bars, in bars (0 when the tune's bars
    close the circle)."""
    bars = x.shape[-1] / rate / bar_s(x, rate)
    return float(abs(bars - round(bars)))


def strongest_line_hz(low_hz, high_hz):
    """The frequency of the strongest steady line between two bounds over the whole loop
    (a machine's tone stands as a sharp peak in a long spectrum; noise does not)."""
    def measure(x, rate):
        spectrum = np.abs(np.fft.rfft(mono(x)))
        freqs = np.fft.rfftfreq(x.shape[-1], 1 / rate)
        band = (freqs >= low_hz) & (freqs < high_hz)
        return float(freqs[band][np.argmax(spectrum[band])])
    return measure


CHURCH = "places/church"
LAB = "places/laboratory"
CAROUSEL = "places/carousel"
CAROUSEL_BAR = library.load(CAROUSEL).BAR_S
SITE = "places/construction-site"
UNDERWATER = "places/underwater"
LIBRARY = "places/library"
TEMPLE = "places/temple"
TEMPLE_BEAT = library.load(TEMPLE).SECONDS / library.load(TEMPLE).BEATS
CHURCH_RT = designed(CHURCH, "NAVE", 2000)
TEMPLE_HALL_RT = designed(TEMPLE, "HALL", 2000)

FACTS = [
    # A stone nave of 12 000 m³ rings for seconds: its 2 kHz octave (where footsteps and
    # coughs, not the bell or the organ, have their energy) falls 60 dB in the time
    # Eyring gives for its lining, about 3.6 s.
    Fact(CHURCH, "decay time of the 2 kHz octave (s), against the nave's design",
         free_decay_s(1400, 2800), 0.8 * CHURCH_RT, 1.3 * CHURCH_RT),
    # The wooden fish is struck in the hall, whose wood, hangings and seated monks hold a
    # sound about a second; its knocks reach the courtyard through the doors with that
    # ring on them (the courtyard's own, open to the sky, is shorter and follows it).
    Fact(TEMPLE, "decay time of the 2 kHz octave after the knocks (s), against the hall's design",
         octave_decay_s(2000, TEMPLE_HALL_RT), 0.65 * TEMPLE_HALL_RT, 1.35 * TEMPLE_HALL_RT),
    # The fish is struck once a syllable, 108 times a minute, by a steady hand.
    Fact(TEMPLE, "the wooden fish's beat (s)", knock_period, 0.98 * TEMPLE_BEAT, 1.02 * TEMPLE_BEAT),
    Fact(TEMPLE, "each knock stands out of its beat (dB)", knock_clarity_db, 3.0, 20.0),
    # A bronze shell's ring modes (m, 0), m(m² − 1)/√(m² + 1): 2.83 and 5.42 times the hum,
    # a few cents off as any casting is.
    Fact(TEMPLE, "the bell's second partial over its hum", bell_partial(2.4, 3.2), 2.76, 2.90),
    Fact(TEMPLE, "the bell's third partial over its hum", bell_partial(4.8, 6.0), 5.28, 5.56),
    # Almost silent: the ventilation's steady hush is what is heard most of the time, and
    # pages, steps, a chair and a whisper rise only a few LU over it.
    Fact(LIBRARY, "loudness range (LU)", loudness_range, 0.0, 7.0),
    # Under water the world above is gone and the head muffles the rest: the lows carry
    # it, and the breath's bubbles ring out of it at their Minnaert pitches.
    Fact(UNDERWATER, "energy above 5 kHz", lambda x, r: band_energy(x, r, 5000, 24000), 0.0, 0.002),
    Fact(UNDERWATER, "spectral centroid (Hz)", centroid_hz, 80, 500),
    Fact(UNDERWATER, "share of moments a bubble rings", lambda x, r: ringing_share(x, r, 300, 4000), 0.08, 0.6),
    # A waltz at 160 beats a minute: a bar of three every 1.125 s, the loop whole bars.
    Fact(CAROUSEL, "the waltz's bar (s)", bar_s, 0.99 * CAROUSEL_BAR, 1.01 * CAROUSEL_BAR),
    Fact(CAROUSEL, "the bar's beat stands out (strength of its period)",
         lambda x, r: periodicity(x, r, 0.8, 1.5, 40, 90)[1], 0.5, 1.0),
    Fact(CAROUSEL, "the loop's bars are whole (bars off)", bars_off_whole, 0.0, 0.1),
    # A compressor hums at twice the mains (50 Hz in China); the hood's fan sounds its
    # blades: seven at 1450 rpm, 169 Hz.
    Fact(LAB, "the compressor's hum (Hz)", strongest_line_hz(80, 125), 99.5, 100.5),
    Fact(LAB, "the fan's blade tone (Hz)", strongest_line_hz(150, 190), 168.0, 170.5),
    # A reversing alarm beeps half a second on, half off, whatever else is going on.
    Fact(SITE, "the reversing beeper's cycle (s)", beeper(), 0.97, 1.03),
    Fact(SITE, "the beeper's cycle stands out of the site's din (strength)", beeper(strength=True), 0.5, 1.0),
    Fact(LIBRARY, "the usual moment under the whole (LU)", hush_under_events_lu, 0.0, 3.5),
    Fact(LIBRARY, "the loudest moments over the usual (LU)", loudest_over_usual_lu, 0.0, 11.0),
]
