"""Facts of machines and the objects that go round: a fan's blades passing at blades ×
rpm / 60, a record's scratch once a turn with the loop a whole number of turns, wipers
at their stroke rate, a washer's drum reversing, bubbles ringing at their sizes' pitch."""
import numpy as np

from facts import Fact
from measure import envelope

FAN = "things/ceiling-fan"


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


FACTS = [
    # Four blades at 180 rpm: 4 × 180 / 60 = 12 passes a second.
    Fact(FAN, "blade-pass rate of the whoosh (Hz)", modulation_hz(5, 40, (200, 2000)), 11.5, 12.5),
    # The blades are not quite alike and the mount ticks once a turn: 3 turns a second.
    Fact(FAN, "once-a-turn rate of the tick and the blades' unevenness (Hz)", modulation_hz(1, 8, (2000, 6000)),
         2.9, 3.1),
]
