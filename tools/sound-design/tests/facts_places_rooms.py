"""Facts of the places heard through their rooms: each room's decay as its design
gives it, measured on the rendered audio; the temple's knocks and its bell; the
carousel's beat; the library's hush."""
import numpy as np

from designer import library
from facts import Fact
from measure import envelope, onsets


def free_decay_s(low_hz, high_hz, quiet_s=1.5):
    """The room's reverberation time as the recording shows it, in one band: after each
    sound that starts clearly (its level leaping 10 dB) and is followed by no other for
    `quiet_s`, the slope of its level from 5 dB under its peak down 20 dB more (or to
    5 dB over the recording's floor), as the time to fall 60 dB; the median over such
    sounds. Dry, a sound dies within a fraction of a second; in a hall, at the hall's
    pace."""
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
            if db[top] - floor < 20:
                continue
            begin = int(np.argmax(fall < db[top] - 5))
            end = int(np.argmax(fall < max(db[top] - 25, floor + 5)))
            if begin == 0 or end < begin + 5:
                continue
            slope = np.polyfit(np.arange(begin, end) / steps, fall[begin:end], 1)[0]
            decays.append(-60 / slope if slope < 0 else np.inf)
        return float(np.median(decays)) if decays else 0.0
    return measure


def designed(key, room_name, band_hz):
    """The reverberation time a recipe's room is designed with, in one band."""
    room = getattr(library.load(key), room_name)
    return float(dict(zip([125, 250, 500, 1000, 2000, 4000, 8000], room.rt60()))[band_hz])


CHURCH = "places/church"
CHURCH_RT = designed(CHURCH, "NAVE", 2000)

FACTS = [
    # A stone nave of 12 000 m³ rings for seconds: its 2 kHz octave (where footsteps and
    # coughs, not the bell or the organ, have their energy) falls 60 dB in the time
    # Eyring gives for its lining, about 3.6 s.
    Fact(CHURCH, "decay time of the 2 kHz octave (s), against the nave's design",
         free_decay_s(1400, 2800), 0.8 * CHURCH_RT, 1.3 * CHURCH_RT),
]
