"""Facts of the struck, ticking and keyed objects: a clock's beat, a keyed message, the
partials of tubes and bowls, a typist's pace, an alarm's pattern."""
import numpy as np
from scipy import signal

from facts import Fact
from measure import band_energy, envelope, onsets, periodicity


def beat_times(x, rate, low_hz=1000, high_hz=12000, apart_s=0.5):
    """Times (s) of the knocks of a periodic mechanism, to a quarter of a millisecond:
    where the bright level first reaches a third of its peak, the peaks at least
    `apart_s` apart."""
    env, env_rate = envelope(x, rate, low_hz, high_hz, step_s=0.00025)
    peaks, _ = signal.find_peaks(env, distance=int(apart_s * env_rate), height=0.2 * np.percentile(env, 99.9))
    back = int(0.02 * env_rate)
    starts = [p - back + np.argmax(env[p - back:p + 1] >= env[p] / 3) for p in peaks if p >= back]
    return np.array(starts) / env_rate


def beat_period_s(x, rate):
    """The clock's period: the slope of the beats' times against their count."""
    times = beat_times(x, rate)
    return float(np.polyfit(np.arange(times.size), times, 1)[0])


def beat_wander_ms(x, rate):
    """How far the worst beat lies from a steady grid at that period (ms)."""
    times = beat_times(x, rate)
    count = np.arange(times.size)
    slope, offset = np.polyfit(count, times, 1)
    return float(1000 * np.abs(times - (slope * count + offset)).max())


def beat_spectra_db(x, rate):
    """The level (dB) in third-octave bands from 1 to 12 kHz of the first 40 ms of every
    beat, one row a beat, in order."""
    mono = x.mean(axis=0)
    width = int(0.04 * rate)
    freqs = np.fft.rfftfreq(width, 1 / rate)
    edges = 1000 * 2 ** (np.arange(0, 11) / 3)
    rows = []
    for at in beat_times(x, rate):
        start = int(at * rate) - int(0.002 * rate)
        if 0 <= start and start + width <= mono.size:
            power = np.abs(np.fft.rfft(mono[start:start + width] * np.hanning(width))) ** 2
            rows.append([10 * np.log10(power[(freqs >= lo) & (freqs < hi)].sum() + 1e-20)
                         for lo, hi in zip(edges[:-1], edges[1:])])
    return np.array(rows)


def tick_tock_contrast(x, rate):
    """How far apart tick and tock are in colour: the distance between the mean spectra
    of alternate beats, over that between two halves that hold as many ticks as tocks
    (beats 0, 1 against 2, 3 of every four). Near 1 when every beat is alike, however
    varied the beats are; above when the two pallets differ."""
    spectra = beat_spectra_db(x, rate)
    spectra = spectra[: spectra.shape[0] // 4 * 4]
    index = np.arange(spectra.shape[0])
    alternate = spectra[index % 2 == 0].mean(axis=0) - spectra[index % 2 == 1].mean(axis=0)
    mixed = spectra[index % 4 < 2].mean(axis=0) - spectra[index % 4 >= 2].mean(axis=0)
    return float(np.sqrt(np.mean(alternate ** 2)) / np.sqrt(np.mean(mixed ** 2)))


# What the Morse recording sends, round and round.
MORSE_TEXT = ("CQ CQ DE SONVALE / RAIN ON THE ROOF TONIGHT / KETTLE IS ON / WIND FROM THE WEST / "
              "ALL QUIET HERE / BIRDS AT DAWN / SLEEP WELL 73")
MORSE = {
    ".-": "A", "-...": "B", "-.-.": "C", "-..": "D", ".": "E", "..-.": "F", "--.": "G", "....": "H",
    "..": "I", ".---": "J", "-.-": "K", ".-..": "L", "--": "M", "-.": "N", "---": "O", ".--.": "P",
    "--.-": "Q", ".-.": "R", "...": "S", "-": "T", "..-": "U", "...-": "V", ".--": "W", "-..-": "X",
    "-.--": "Y", "--..": "Z", "-----": "0", ".----": "1", "..---": "2", "...--": "3", "....-": "4",
    ".....": "5", "-....": "6", "--...": "7", "---..": "8", "----.": "9",
}


def keyed_runs(x, rate, low_hz=660, high_hz=740, step_s=0.0025, shortest_s=0.02):
    """The key's states as runs round the loop, from the tone's level in a narrow band
    round it, smoothed over a third of a dit: a list of (down, seconds), starting just
    after the longest silence. A step is keyed when its level lies above halfway between
    the quiet and the keyed levels of the seconds around it, so a fade does not drop
    elements; a flicker shorter than `shortest_s` is the noise's, not the key's."""
    env, env_rate = envelope(x, rate, low_hz, high_hz, step_s=step_s)
    smooth = int(0.02 * env_rate)
    env = np.convolve(np.concatenate([env[-smooth:], env]), np.ones(smooth) / smooth)[smooth:smooth + env.size]
    span, hop = int(0.8 * env_rate), 20
    wrapped = np.concatenate([env[-span:], env, env[:span]])
    windows = [wrapped[i:i + 2 * span] for i in range(0, env.size, hop)]
    keyed = np.repeat([np.percentile(w, 90) for w in windows], hop)[: env.size]
    quiet = np.repeat([np.percentile(w, 10) for w in windows], hop)[: env.size]
    down = env > (keyed + quiet) / 2
    for _ in range(2):
        edges = np.flatnonzero(down != np.roll(down, 1))
        lengths = np.diff(np.append(edges, edges[0] + down.size))
        for e, n in zip(edges, lengths):
            if n < shortest_s * env_rate:
                down[np.arange(e, e + n) % down.size] = not down[e]
    edges = np.flatnonzero(down != np.roll(down, 1))
    lengths = np.diff(np.append(edges, edges[0] + down.size))
    runs = [(bool(down[e]), n / env_rate) for e, n in zip(edges, lengths)]
    longest = max(range(len(runs)), key=lambda i: -1 if runs[i][0] else runs[i][1])
    return runs[longest + 1:] + runs[:longest + 1]


def morse_unit_s(x, rate):
    """The dit's length: the median of the key-downs shorter than twice the typical short
    one (the dits; the dahs are three times as long)."""
    downs = np.array([n for down, n in keyed_runs(x, rate) if down])
    return float(np.median(downs[downs < 2 * np.percentile(downs, 20)]))


def morse_wpm(x, rate):
    return 1.2 / morse_unit_s(x, rate)


def morse_decoded(x, rate):
    """The text the recording sends, read back from its keying by the standard's ratios
    (a dah three dits, a gap of three between letters and of seven between words), a
    pause much longer than a word's gap written as " / "."""
    unit = morse_unit_s(x, rate)
    text, letter = "", ""
    for down, seconds in keyed_runs(x, rate):
        units = seconds / unit
        if down:
            letter += "." if units < 2 else "-"
            continue
        if units < 2:
            continue
        text += MORSE.get(letter, "?")
        letter = ""
        if units >= 12:
            text += " / "
        elif units >= 5:
            text += " "
    return text.strip(" /")


def morse_matches(x, rate):
    """1 when the decoded text is the message round the loop (read from wherever the
    loop's longest pause falls), 0 otherwise."""
    decoded = morse_decoded(x, rate)
    messages = MORSE_TEXT.split(" / ")
    turns = [" / ".join(messages[k:] + messages[:k]) for k in range(len(messages))]
    return float(decoded in turns)


def spectrum_db(x, rate, window_s=1.0):
    """The recording's average power spectrum (dB) in windows of `window_s`, with its
    frequencies: fine enough to tell a partial from its neighbours."""
    mono = x.mean(axis=0)
    width = int(window_s * rate)
    frames = mono[: mono.size // width * width].reshape(-1, width) * np.hanning(width)
    power = np.mean(np.abs(np.fft.rfft(frames, axis=1)) ** 2, axis=0)
    return np.fft.rfftfreq(width, 1 / rate), 10 * np.log10(power + 1e-20)


def partials(x, rate, fundamentals_hz, near_ratio, count):
    """For each of the `count` strongest peaks within the fundamentals' band, the ratio
    to it of the strongest peak within 4 % of `near_ratio` times it (0 where none)."""
    freqs, db = spectrum_db(x, rate)
    peaks, _ = signal.find_peaks(db, prominence=6)
    band = peaks[(freqs[peaks] >= fundamentals_hz[0]) & (freqs[peaks] <= fundamentals_hz[1])]
    ratios = []
    for f0 in freqs[band[np.argsort(db[band])[::-1][:count]]]:
        near = peaks[np.abs(freqs[peaks] / (near_ratio * f0) - 1) < 0.04]
        ratios.append(freqs[near[np.argmax(db[near])]] / f0 if near.size else 0.0)
    return np.array(ratios)


def partial_ratio(x, rate, fundamentals_hz, near_ratio, count):
    """The median of those ratios over the fundamentals that have the partial: where it
    lies (0 where none has it)."""
    ratios = partials(x, rate, fundamentals_hz, near_ratio, count)
    found = ratios[ratios > 0]
    return float(np.median(found)) if found.size else 0.0


def in_tune(x, rate, fundamentals_hz, ratios, count):
    """The share of fundamentals whose partials all lie within 1 % of `ratios`: every
    one for a set of tuned bodies of one shape, few for a thicket of unrelated modes."""
    hits = [np.abs(partials(x, rate, fundamentals_hz, ratio, count) / ratio - 1) < 0.01 for ratio in ratios]
    return float(np.mean(np.all(hits, axis=0)))


def key_gaps(x, rate, band_hz=(300, 1400), within_db=25):
    """The gaps (s) between key strokes round the loop: humps of the level (dB, 5 ms
    steps smoothed over 20 ms) in the case's band, where a key bottoming out thumps and
    its cap springing back up barely does, standing 10 dB above their surroundings, at
    least 115 ms apart (no typist is faster; a cap's spring-back comes sooner) and no
    fainter than `within_db` under the loudest (the room's own
    flicker is not a key)."""
    env, env_rate = envelope(x, rate, *band_hz, step_s=0.005)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    db = np.convolve(db, np.hanning(5) / np.hanning(5).sum(), mode="same")
    peaks, _ = signal.find_peaks(db, distance=int(0.115 * env_rate), prominence=10.0)
    starts = peaks[db[peaks] >= np.percentile(db, 99.5) - within_db] / env_rate
    return np.diff(np.append(starts, starts[0] + x.shape[-1] / rate))


def keys_per_second_typing(x, rate):
    """The typing pace within words and phrases: one over the median gap shorter than
    a thinking pause."""
    gaps = key_gaps(x, rate)
    return float(1 / np.median(gaps[gaps < THINKING_S]))


def keys_per_second(x, rate):
    """The strokes over the whole loop, pauses included."""
    return float(key_gaps(x, rate).size / (x.shape[-1] / rate))


def thinking_pauses_per_minute(x, rate):
    return float(np.sum(key_gaps(x, rate) >= THINKING_S) / (x.shape[-1] / rate / 60))


THINKING_S = 0.8


def bells_per_minute(x, rate, bell_hz=2650):
    """Rings of the margin bell: times when the band round its pitch stands 9 dB over
    the bands beside it for a tenth of a second on end (a type bar's slap is broad and
    brief; the bell is a tone and rings on), at least 5 s apart."""
    def level(low, high):
        env, env_rate = envelope(x, rate, low, high, step_s=0.01)
        return 20 * np.log10(np.maximum(env, 1e-9)), env_rate
    tone, env_rate = level(bell_hz * 0.98, bell_hz * 1.02)
    below, _ = level(bell_hz * 0.85, bell_hz * 0.93)
    above, _ = level(bell_hz * 1.07, bell_hz * 1.15)
    standing = tone - np.maximum(below, above)
    held = np.array([standing[i:i + 10].min() for i in range(standing.size)])
    rings = np.flatnonzero((held > 9) & (np.roll(held, 1) <= 9))
    rings = rings[np.append(True, np.diff(rings) > 5 * env_rate)] if rings.size else rings
    return float(rings.size / (x.shape[-1] / rate / 60))


def change_gaps_s(x, rate):
    """The gaps (s) between a projector's slide changes round the loop: onsets of the
    clacks (2–8 kHz, over the blower's roar), those within 2 s of each other one change."""
    starts = onsets(x, rate, 2000, 8000, rise_db=8, gap_s=0.03, step_s=0.005)
    changes = starts[np.append(True, np.diff(starts) > 2.0)] if starts.size else starts
    return np.diff(np.append(changes, changes[0] + x.shape[-1] / rate)) if changes.size else np.zeros(1)


def strongest_hz(x, rate, low_hz, high_hz):
    """The frequency of the strongest peak of the average spectrum in a band."""
    freqs, db = spectrum_db(x, rate)
    band = (freqs >= low_hz) & (freqs <= high_hz)
    return float(freqs[band][np.argmax(db[band])])


# A singing bowl some 18 cm across: its fundamental near 231 Hz.
BOWL_BAND_HZ = (215, 247)


def around(y, width):
    """A circular moving average over `width` steps."""
    kernel = np.ones(width) / width
    return np.convolve(np.concatenate([y[-width:], y, y[:width]]), kernel, mode="same")[width:-width]


def doublet_apart_hz(x, rate, band_hz=BOWL_BAND_HZ, window_s=16.0):
    """How far apart the two strongest peaks in a partial's band lie, in the average of
    long (16 s) spectra that resolve a fraction of a hertz: a doublet's split, which is
    the rate at which it beats."""
    mixed = x.mean(axis=0)
    width = int(window_s * rate)
    frames = np.array([mixed[i:i + width] for i in range(0, mixed.size - width, width // 2)]) * np.hanning(width)
    freqs = np.fft.rfftfreq(width, 1 / rate)
    band = (freqs >= band_hz[0]) & (freqs <= band_hz[1])
    db = 10 * np.log10((np.abs(np.fft.rfft(frames, axis=1)[:, band]) ** 2).mean(axis=0) + 1e-30)
    peaks, _ = signal.find_peaks(db, prominence=3)
    top = peaks[np.argsort(db[peaks])[::-1][:2]]
    return float(abs(np.diff(freqs[band][top]))[0]) if top.size == 2 else 0.0


def beating_share(x, rate, band_hz=BOWL_BAND_HZ):
    """How much of a partial's level's wavering (dB about its 2-s trend, in either ear)
    lies at the rate its doublet beats: near 1 when the level rises and falls at that
    beat, low when it wavers at random or holds still."""
    apart = doublet_apart_hz(x, rate, band_hz)
    rows = []
    for side in x:
        env, env_rate = envelope(side, rate, *band_hz, step_s=0.05)
        db = 20 * np.log10(np.maximum(env, 1e-9))
        rows.append(db - around(db, int(2.0 * env_rate)))
    wobble = np.array(rows)
    power = (np.abs(np.fft.rfft(wobble * np.hanning(wobble.shape[-1]), axis=-1)) ** 2).sum(axis=0)
    hz = np.fft.rfftfreq(wobble.shape[-1], 1 / env_rate)
    near = (hz >= 0.8 * apart) & (hz <= 1.25 * apart)
    return float(power[near].sum() / power[(hz >= 0.1) & (hz <= 10)].sum())


def strike_gaps_s(x, rate, band_hz=(500, 4000), within_db=20):
    """The gaps (s) between strikes round the loop: sudden rises of the upper partials'
    level, at least 5 s apart and within `within_db` of the loudest (a rubbing mallet's
    first grit, out of near silence, is no strike)."""
    starts = onsets(x, rate, *band_hz, rise_db=12, gap_s=5, step_s=0.01)
    env, env_rate = envelope(x, rate, *band_hz, step_s=0.01)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    after = np.array([db[int(at * env_rate):int(at * env_rate) + 10].max() for at in starts])
    starts = starts[after >= np.percentile(db, 99.9) - within_db]
    return np.diff(np.append(starts, starts[0] + x.shape[-1] / rate)) if starts.size else np.zeros(1)


def longest_swell_s(x, rate, band_hz=BOWL_BAND_HZ, step_s=0.1, climb_db=10.0, stand_db=12.0):
    """The longest stretch (s) over which a partial's level (over 2 s) keeps rising,
    every step above the level half a second before, standing `stand_db` over the bands
    beside it (a tone, not a gust of noise) and climbing by `climb_db` at least on the
    way: a tone being fed, as a rubbed bowl's is; a struck one jumps and decays."""
    def level(low_hz, high_hz):
        env, _ = envelope(x, rate, low_hz, high_hz, step_s=step_s)
        return around(20 * np.log10(np.maximum(env, 1e-9)), int(2.0 / step_s))
    low, high = band_hz
    tone = level(low, high)
    beside = np.maximum(level(0.75 * low, 0.9 * low), level(1.1 * high, 1.3 * high))
    rising = (tone - np.roll(tone, int(0.5 / step_s)) > 0) & (tone - beside > stand_db)
    if rising.all():
        return x.shape[-1] / rate
    # Runs of rising steps round the circle, from a step that is not rising.
    start = int(np.argmin(rising))
    best, run = 0.0, []
    for i in (start + np.arange(rising.size)) % rising.size:
        if rising[i]:
            run.append(i)
            continue
        if run and tone[run[-1]] - tone[(run[0] - 1) % tone.size] >= climb_db:
            best = max(best, len(run) * step_s)
        run = []
    return best

FACTS = [
    Fact("things/clock", "period of the beat (s)", beat_period_s, 0.9995, 1.0005),
    Fact("things/clock", "worst beat off the steady grid (ms)", beat_wander_ms, 0.0, 2.5),
    Fact("things/clock", "tick and tock differ (their mean colours apart, against two mixed halves)",
         tick_tock_contrast, 2.0, 50.0),
    Fact("things/morse-code", "the keyed text reads back as its messages", morse_matches, 1.0, 1.0),
    Fact("things/morse-code", "words a minute (PARIS timing: a dit is 1.2 / WPM s)", morse_wpm, 15.0, 25.0),
    # A free–free tube: 1 : 2.756 : 5.404 (the tubes' fundamentals lie in 400–950 Hz).
    Fact("things/wind-chimes", "tubes' second partial over the first",
         lambda x, r: partial_ratio(x, r, (400, 950), 2.756, 6), 2.735, 2.777),
    Fact("things/wind-chimes", "share of tubes whose partials lie at 2.756 and 5.404",
         lambda x, r: in_tune(x, r, (400, 950), (2.756, 5.404), 6), 0.6, 1.0),
    Fact("things/keyboard", "keys a second, pauses and all", keys_per_second, 2.8, 5.5),
    Fact("things/keyboard", "keys a second while typing", keys_per_second_typing, 3.5, 6.5),
    Fact("things/keyboard", "pauses to think a minute", thinking_pauses_per_minute, 2.0, 12.0),
    # A line of some 55 letters at four or five a second, a return and a breath.
    Fact("things/typewriter", "margin bells a minute (one a line)", bells_per_minute, 2.0, 4.5),
    # A twin-bell alarm: the hammer swings between its bells eight or nine times a
    # second, the blows' brightness repeating every swing.
    Fact("things/alarm", "the hammer's swing (s)", lambda x, r: periodicity(x, r, 0.03, 0.2, 4000, 16000)[0], 0.1, 0.14),
    Fact("things/alarm", "how strictly the swing repeats (envelope autocorrelation)",
         lambda x, r: periodicity(x, r, 0.03, 0.2, 4000, 16000)[1], 0.5, 1.0),
    # Paper speaks in friction and fibres giving: mostly above 2 kHz.
    Fact("things/paper", "energy above 2 kHz", lambda x, r: band_energy(x, r, 2000, 16000), 0.4, 0.85),
    Fact("things/slide-projector", "shortest gap between slide changes (s)", lambda x, r: change_gaps_s(x, r).min(),
         7.0, 16.0),
    Fact("things/slide-projector", "longest gap between slide changes (s)", lambda x, r: change_gaps_s(x, r).max(),
         8.0, 17.0),
    # Seven blades on a mains motor turning a few per cent under 50 revolutions a second.
    Fact("things/slide-projector", "the blades' tone (Hz)", lambda x, r: strongest_hz(x, r, 250, 450), 325.0, 345.0),
    # A singing bowl's rim modes near 1 : 2.8 : 5.4, each a doublet beating a fraction
    # of a hertz to a few hertz; struck every 20 to 40 s, and now and then rubbed.
    Fact("things/singing-bowl", "bowl's second partial over its fundamental",
         lambda x, r: partial_ratio(x, r, BOWL_BAND_HZ, 2.8, 1), 2.74, 2.86),
    Fact("things/singing-bowl", "bowl's third partial over its fundamental",
         lambda x, r: partial_ratio(x, r, BOWL_BAND_HZ, 5.4, 1), 5.3, 5.5),
    Fact("things/singing-bowl", "the fundamental's doublet apart, its beat (Hz)", doublet_apart_hz, 0.3, 3.0),
    Fact("things/singing-bowl", "share of the fundamental's wavering at its beat", beating_share, 0.35, 1.0),
    Fact("things/singing-bowl", "shortest gap between strikes (s)", lambda x, r: strike_gaps_s(x, r).min(), 20.0, 40.0),
    Fact("things/singing-bowl", "longest gap between strikes (s)", lambda x, r: strike_gaps_s(x, r).max(), 20.0, 40.0),
    Fact("things/singing-bowl", "longest steady swell of the fundamental, a rubbed passage (s)", longest_swell_s,
         5.0, 30.0),
]
