"""Facts of the places where people are: how long each room rings after a sound stops
(against the room it was built as), how busy and how blurred its crowd's talk is, and
the rates and pitches of what only happens there."""
import numpy as np
from scipy import ndimage

from facts import Fact
from measure import envelope

LAUNDRY = "places/laundry-room"


def decay_after_loudest_stop(low_hz, high_hz, held_s=0.5, fit_db=(3.0, 18.0)):
    """The reverberation time (s) of the room as the loudest steady sound in a band (a
    buzzer, a chime) stops: the slope of the band's level, fitted from 3 to 18 dB below
    where it was held, scaled to 60 dB."""
    def measure(x, rate):
        env, steps = envelope(x, rate, low_hz, high_hz, 0.01)
        db = 20 * np.log10(np.maximum(env, 1e-9))
        width = int(held_s * steps)
        smooth = ndimage.uniform_filter1d(db, 5, mode="wrap")
        # Where the band is held loudest for `held_s`, and from there, where it lets go.
        start = int(np.argmax(ndimage.minimum_filter1d(smooth, width, mode="wrap", origin=-(width // 2))))
        level = float(np.median(db[start:start + width]))
        after, smooth = np.roll(db, -start), np.roll(smooth, -start)
        first = int(np.argmax(smooth < level - fit_db[0]))
        last = first + max(10, int(np.argmax(smooth[first:] < level - fit_db[1])))
        slope = np.polyfit(np.arange(first, last) / steps, after[first:last], 1)[0]
        return -60 / slope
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


FACTS = [
    # A tiled room of 8 × 5 × 2.7 m with its machines and cupboards: Eyring gives
    # 1.2–1.3 s between 500 Hz and 2 kHz; the buzzer stopping shows it in its 600 Hz line
    # (a single line of the response reads a little short: 0.9 s on the response itself).
    Fact(LAUNDRY, "reverberation time as the buzzer stops (s)", decay_after_loudest_stop(590, 610), 0.8, 1.6),
    # The spinning washer's commutator whine: 24 bars × a motor at 12 × 1000 rpm = 4.8 kHz
    # (the drum's speed wanders by a percent).
    Fact(LAUNDRY, "spin whine (Hz)", strongest_line_hz(4000, 6000), 4650, 4950),
]
