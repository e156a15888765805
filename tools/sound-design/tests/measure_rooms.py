"""The decay of a recording's room, read off its own isolated sounds: after each sound
that starts clearly in a band and is followed by quiet long enough for the room to
fall, the energy left in the band over the bed's, integrated backwards (Schroeder's
curve), its slope over a stretch of dB scaled to 60 dB; the median over such sounds."""
import numpy as np
from scipy import ndimage

from designer import library
from measure import envelope, onsets


def tail_decays(x, rate, low_hz, high_hz, quiet_s, rise_db=10.0, over_bed_db=20.0,
                fit_db=(5.0, 20.0), loud_db=15.0, step_s=0.01):
    """The reverberation time (s) after each usable sound in a band: one that leaps
    `rise_db`, peaks `over_bed_db` over the bed around it (the band's 20th percentile
    over the 10 s about it) and has `quiet_s` before the next leap. Its tail's energy
    less the bed's is integrated backwards up to where the level meets the bed plus
    3 dB, and the curve's slope from `fit_db[0]` to `fit_db[1]` down (or as far as that
    cut allows, at least 10 dB) gives the time to fall 60 dB."""
    env, steps = envelope(x, rate, low_hz, high_hz, step_s)
    power = env ** 2
    db = 10 * np.log10(np.maximum(power, 1e-18))
    bed = 10 ** (ndimage.percentile_filter(db, 20, int(10 * steps), mode="wrap") / 10)
    starts = np.round(onsets(x, rate, low_hz, high_hz, rise_db=rise_db, gap_s=0.1, step_s=step_s)
                      * steps).astype(int)
    decays = []
    peaks = np.array([db.take(np.arange(s, s + int(0.2 * steps)), mode="wrap").max() for s in starts])
    for i, start in enumerate(starts):
        # The next sound loud enough to matter: one within `loud_db` of this one's peak
        # (a softer one hides under the part of the tail that is fitted).
        later = np.flatnonzero(peaks[i + 1:] > peaks[i] - loud_db)
        following = starts[i + 1 + later[0]] if later.size else start + int(quiet_s * steps) + 1
        if (following - start) / steps < quiet_s:
            continue
        top = (start + int(np.argmax(db.take(np.arange(start, start + int(0.2 * steps)), mode="wrap")))) % db.size
        level = bed[top]
        if db[top] - 10 * np.log10(level) < over_bed_db:
            continue
        tail = np.take(power, np.arange(top, following), mode="wrap")
        smooth = ndimage.uniform_filter1d(tail, 5)
        ends = np.flatnonzero(smooth < 2 * level)
        end = int(ends[0]) if ends.size else tail.size
        energy = np.maximum(tail[:end] - level, 0)
        if energy.sum() <= 0:
            continue
        curve = 10 * np.log10(np.maximum(np.cumsum(energy[::-1])[::-1] / energy.sum(), 1e-12))
        fit = (curve <= -fit_db[0]) & (curve >= -fit_db[1])
        reach = -curve[fit].min() if fit.any() else 0
        if fit.sum() < 5 or reach < min(fit_db[1], fit_db[0] + 10) - 1:
            continue
        slope = np.polyfit(np.flatnonzero(fit) / steps, curve[fit], 1)[0]
        if slope < 0:
            decays.append(-60 / slope)
    return np.array(decays)


def room_decay_s(low_hz, high_hz, quiet_s, least=3, **options):
    """The median of `tail_decays` over a recording (a measure for a fact), or 0 when
    fewer than `least` sounds could be read."""
    def measure(x, rate):
        decays = tail_decays(x, rate, low_hz, high_hz, quiet_s, **options)
        return float(np.median(decays)) if decays.size >= least else 0.0
    return measure


def octave_decay_s(centre_hz, design_s):
    """The room's decay in the octave about `centre_hz`, read after each sound there
    that has half the designed decay time (at least 0.3 s) of quiet after it."""
    return room_decay_s(centre_hz / 2 ** 0.5, centre_hz * 2 ** 0.5, max(design_s / 2, 0.3),
                        rise_db=8, over_bed_db=15, fit_db=(5.0, 15.0), loud_db=12)


def designed_at(key, room_name, hz):
    """The reverberation time (s) a recipe's room is designed with at one frequency."""
    return float(getattr(library.load(key), room_name).rt60_at(np.array([hz]))[0])
