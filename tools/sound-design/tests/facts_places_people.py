"""Facts of the places where people are: how long each room rings after a sound stops
(against the room it was built as), how busy and how blurred its crowd's talk is, and
the rates and pitches of what only happens there."""
import numpy as np
from scipy import ndimage

from facts import Fact
from measure import envelope
from measure_rooms import designed_at, octave_decay_s
from measure_speech import deepest_syllable_swing, speech_envelope, syllable_bump, syllable_rate_hz

LAUNDRY = "places/laundry-room"
SUBWAY = "places/subway-station"
CAFE = "places/cafe"
RESTAURANT = "places/restaurant"
BAR = "places/crowded-bar"
OFFICE = "places/office"
SUPERMARKET = "places/supermarket"
AIRPORT = "places/airport"
SUPERMARKET_RT = designed_at(SUPERMARKET, "HALL", 5657)
AIRPORT_RT = designed_at(AIRPORT, "HALL", 8000)
BAR_RT = designed_at(BAR, "ROOM", 8000)


def decay_after_loudest_stop(low_hz, high_hz, held_s=0.5, tail_s=2.0, fit_db=(1.0, 12.0)):
    """The reverberation time (s) of the room as the loudest steady sound in a band (a
    buzzer, a squeal) stops: the energy left in the band from then on, less the
    background's, integrated backwards (Schroeder's decay curve, steady however the
    tail's level flickers), its slope fitted from 1 to 12 dB down and scaled to 60 dB."""
    def measure(x, rate):
        env, steps = envelope(x, rate, low_hz, high_hz, 0.01)
        db = 20 * np.log10(np.maximum(env, 1e-9))
        width = int(held_s * steps)
        smooth = ndimage.uniform_filter1d(db, 9, mode="wrap")
        # Where the band is held loudest for `held_s`, and from there, where it lets go
        # for good: the level stays 6 dB under for the whole tail that follows (a squeal
        # that catches and slips is not yet stopping).
        start = int(np.argmax(ndimage.minimum_filter1d(smooth, width, mode="wrap", origin=-(width // 2))))
        level = float(np.median(db[start:start + width]))
        tail = int(tail_s * steps)
        ahead = ndimage.maximum_filter1d(smooth, tail, mode="wrap", origin=-(tail // 2))
        stop = start + int(np.argmax(np.roll(ahead, -start) < level - 6))
        energy = np.roll(env, -stop)[:tail] ** 2
        energy = np.maximum(energy - np.median(env ** 2), 0)
        curve = 10 * np.log10(np.maximum(np.cumsum(energy[::-1])[::-1] / energy.sum(), 1e-12))
        fit = (curve <= -fit_db[0]) & (curve >= -fit_db[1])
        slope = np.polyfit(np.flatnonzero(fit) / steps, curve[fit], 1)[0]
        return -60 / slope
    return measure


def decay_after_clinks(low_hz, high_hz, above_db=20.0, fit_db=(5.0, 20.0)):
    """The reverberation time (s) high up, where a clink's own ring is shorter than the
    room's: after each clink standing `above_db` over the band's median (the loudest in
    its half second, with room below it to fall 20 dB), how long its level takes from 5
    to 20 dB down, scaled to 60 dB; the median over the clinks."""
    def measure(x, rate):
        env, steps = envelope(x, rate, low_hz, high_hz, 0.005)
        db = ndimage.uniform_filter1d(20 * np.log10(np.maximum(env, 1e-9)), 3, mode="wrap")
        floor = np.median(db)
        peaks = np.flatnonzero((db == ndimage.maximum_filter1d(db, int(0.5 * steps), mode="wrap"))
                               & (db > floor + above_db))
        times = []
        for peak in peaks:
            after = np.roll(db, -peak)[: int(2.0 * steps)]
            if after[0] - fit_db[1] < floor + 3:
                continue
            first, second = np.argmax(after < after[0] - fit_db[0]), np.argmax(after < after[0] - fit_db[1])
            if second > first > 0:
                times.append((second - first) / steps * 60 / (fit_db[1] - fit_db[0]))
        return float(np.median(times)) if len(times) >= 5 else float("nan")
    return measure


def strongest_line_hz(low_hz, high_hz):
    """The frequency of the strongest spectral line between two frequencies: a motor's
    whine, a tone."""
    def measure(x, rate):
        mono = x.mean(axis=0)
        spectrum = np.abs(np.fft.rfft(mono))
        hz = np.fft.rfftfreq(mono.size, 1 / rate)
        inside = (hz >= low_hz) & (hz <= high_hz)
        return float(hz[inside][np.argmax(spectrum[inside])])
    return measure


def strongest_swing_hz(low_hz, high_hz, band):
    """The rate (Hz) at which a band's level swings most strongly between two rates:
    an armature slapping, a drum turning."""
    def measure(x, rate):
        env, steps = envelope(x, rate, band[0], band[1], 0.001)
        spectrum = np.abs(np.fft.rfft(env - env.mean()))
        hz = np.fft.rfftfreq(env.size, 1 / steps)
        inside = (hz >= low_hz) & (hz <= high_hz)
        return float(hz[inside][np.argmax(spectrum[inside])])
    return measure


def bright_events_per_minute(low_hz, high_hz, above_db, gap_s=0.15):
    """How many times a minute a band's level leaps `above_db` over its median, at
    least `gap_s` apart: cups, glasses, cutlery, whatever rings bright above a murmur
    that has little up there."""
    def measure(x, rate):
        env, steps = envelope(x, rate, low_hz, high_hz, 0.005)
        db = 20 * np.log10(np.maximum(env, 1e-9))
        over = db > np.median(db) + above_db
        rises = np.flatnonzero(over & ~np.roll(over, 1))
        count, last = 0, -np.inf
        for i in rises:
            count += (i - last) / steps >= gap_s
            last = i
        return count / (x.shape[1] / rate / 60)
    return measure


def speech_level_spread_db(x, rate):
    """How far the speech band's level ranges over quarter seconds (90th less 10th
    percentile, dB): a few voices now and then leave it rising and falling, a packed
    room's babble holds it steady."""
    env, _ = speech_envelope(x, rate, 0.25)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    return float(np.percentile(db, 90) - np.percentile(db, 10))


def tone_and_third_per_minute(tone_hz, above_db, gap_s=0.25):
    """How many times a minute a tone and its third harmonic leap `above_db` over their
    medians together (within 20 ms), at least `gap_s` apart: a piezo beeper's beeps,
    told from anything else bright by the pair."""
    def measure(x, rate):
        overs = []
        for multiple in (1, 3):
            hz = multiple * tone_hz
            env, steps = envelope(x, rate, 0.99 * hz, 1.01 * hz, 0.01)
            db = 20 * np.log10(np.maximum(env, 1e-9))
            overs.append(ndimage.binary_dilation(db > np.median(db) + above_db, iterations=2))
        both = overs[0] & overs[1]
        count, last = 0, -np.inf
        for i in np.flatnonzero(both & ~np.roll(both, 1)):
            count += (i - last) / steps >= gap_s
            last = i
        return count / (x.shape[1] / rate / 60)
    return measure


FACTS = [
    # The dryers' buzzers: an armature pulled twice each cycle of the 50 Hz mains.
    Fact(LAUNDRY, "buzzer's slaps a second (Hz)", strongest_swing_hz(60, 140, (1000, 4000)), 99, 101),
    # The washing drums' three lifters letting the wash fall at 50 rpm: 2.5 sloshes a
    # second swing the low band (the winding-up washer's drum turns a little slower).
    Fact(LAUNDRY, "sloshes a second (Hz)", strongest_swing_hz(1.5, 4, (40, 200)), 2.3, 2.6),
    # The spinning washer's commutator whine: 24 bars × a motor at 12 × 1000 rpm = 4.8 kHz
    # (the drum's speed wanders by a percent).
    Fact(LAUNDRY, "spin whine (Hz)", strongest_line_hz(4000, 6000), 4650, 4950),
    # A hall of 120 × 14 × 6 m in tiles and concrete, open at the tunnels: Eyring gives
    # 2.4 s at 2 kHz and 2.1 s at 4 kHz, heard as the brakes' squeal stops (reading a
    # little long over the murmur: 2.5–3.3 s over several seeds).
    Fact(SUBWAY, "reverberation time as the squeal stops (s)", decay_after_loudest_stop(3050, 3250), 1.8, 3.4),
    # A busy café: some 22 cups set down a minute (and a few spoons and the door's bell),
    # each ringing far above the murmur between 9 and 14 kHz; a subway platform has a
    # handful of such leaps, a crowd in a square's steps on stone over a hundred.
    Fact(CAFE, "cups and other bright clinks a minute", bright_events_per_minute(9000, 14000, 18), 14, 34),
    # A dozen voices: the talk's level swings at syllable rate (3–6 Hz), standing well
    # over its faster swings as babble does (a noise gives about 1), yet never as deep
    # as one clear voice's (above 0.6 close and dry).
    # The café's room, small and lively: Eyring gives 0.56 s at 8 kHz (less above, where
    # the air takes its share); the cups' rings die into it.
    Fact(CAFE, "reverberation time above 9 kHz after the clinks (s)", decay_after_clinks(9000, 14000), 0.3, 0.7),
    Fact(CAFE, "syllable rate of the talk (Hz)", syllable_rate_hz, 2.9, 6.5),
    Fact(CAFE, "syllable swings over faster ones", syllable_bump, 4, 40),
    Fact(CAFE, "deepest syllable swing over 4 s", deepest_syllable_swing, 0.2, 0.7),
    # Diners' cutlery: some 70 taps a minute, each with the fork's or knife's own ring
    # high above the murmur (12–16 kHz); a café's cups reach half that, a fire's crackle
    # a third.
    Fact(RESTAURANT, "cutlery taps a minute", bright_events_per_minute(12000, 16000, 18), 50, 100),
    Fact(RESTAURANT, "syllable swings over faster ones", syllable_bump, 4, 40),
    # Its room, plastered and panelled: Eyring gives 0.67 s at 8 kHz, read after the
    # cutlery's taps a little short of it.
    Fact(RESTAURANT, "reverberation time above 9 kHz after the taps (s)", decay_after_clinks(9000, 14000), 0.3, 0.8),
    # The music next door at 120 beats a minute: its kick through the wall swings the
    # lowest band twice a second.
    # Panelled walls and a packed floor hold a sound about half a second up at 8 kHz,
    # where the glasses set down and touched in toasts ring out over the talk.
    Fact(BAR, "decay time of the 8 kHz octave after the glasses (s), against the room's design",
         octave_decay_s(8000, BAR_RT), 0.65 * BAR_RT, 1.35 * BAR_RT),
    Fact(BAR, "the beat through the wall (Hz)", strongest_swing_hz(1.2, 4, (30, 150)), 1.98, 2.02),
    # Twenty people close together talking over each other: babble, its deepest swing
    # short of one clear voice's (above 0.6 close and dry), and its laughter.
    Fact(BAR, "syllable swings over faster ones", syllable_bump, 4, 40),
    Fact(BAR, "deepest syllable swing over 4 s", deepest_syllable_swing, 0.3, 0.65),
    # How dense the talk is, busy bar against quiet office: the bar's twenty voices hold
    # the speech band within 6 dB, the office's five, talking now and then, let it range
    # 9 dB (a café's dozen 7.7).
    Fact(BAR, "speech band's level spread (dB)", speech_level_spread_db, 3, 7),
    Fact(OFFICE, "speech band's level spread (dB)", speech_level_spread_db, 8, 14),
    # A desk phone's ring alternates its two tones twenty times a second.
    Fact(OFFICE, "the phone's trill (Hz)", strongest_swing_hz(12, 30, (1300, 1360)), 19.5, 20.5),
    # Three tills scanning a customer's items a couple of seconds apart, with pauses
    # between customers: some forty beeps a minute at 3.2 kHz, fewer counted where two
    # tills beep together or a trolley covers one (a restaurant's cutlery gives 9 such
    # pairs, a café 4).
    # The hall's high shelves of goods hold a sound about a second; read in the 5.7 kHz
    # octave after the baskets' knocks and the scanners' clicks, where the chillers'
    # hum and the talk leave the floor low.
    Fact(SUPERMARKET, "decay time of the 5.7 kHz octave after its knocks (s), against the hall's design",
         octave_decay_s(5657, SUPERMARKET_RT), 0.65 * SUPERMARKET_RT, 1.35 * SUPERMARKET_RT),
    Fact(SUPERMARKET, "scanner beeps a minute", tone_and_third_per_minute(3212, 15), 18, 60),
    Fact(SUPERMARKET, "scanner beep (Hz)", strongest_line_hz(2800, 3600), 3195, 3235),
    # A terminal hall ringing over four seconds (Eyring, 1 kHz): its murmur's syllables
    # fill each other in, shallower than the café's (0.54) or the supermarket's (0.46),
    # and its level holds steadier than any other place's here.
    # Glass and stone ring for seconds in the middle bands, where the murmur never lets a
    # tail be heard out; at 8 kHz the air takes the hall's ring down to about 1.3 s, and
    # heels on the stone stand clear of the murmur there.
    Fact(AIRPORT, "decay time of the 8 kHz octave after the heels (s), against the hall's design",
         octave_decay_s(8000, AIRPORT_RT), 0.65 * AIRPORT_RT, 1.35 * AIRPORT_RT),
    Fact(AIRPORT, "deepest syllable swing over 4 s", deepest_syllable_swing, 0.15, 0.4),
    Fact(AIRPORT, "speech band's level spread (dB)", speech_level_spread_db, 2, 6),
    # Brake blocks on the treads squeal near 3.15 kHz, wavering by a percent.
    Fact(SUBWAY, "brake squeal (Hz)", strongest_line_hz(2500, 4000), 3050, 3250),
]
