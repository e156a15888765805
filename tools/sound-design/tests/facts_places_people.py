"""Facts of the places where people are: how long each room rings after a sound stops
(against the room it was built as), how busy and how blurred its crowd's talk is, and
the rates and pitches of what only happens there."""
import numpy as np
from scipy import ndimage

from facts import Fact
from measure import envelope

LAUNDRY = "places/laundry-room"
SUBWAY = "places/subway-station"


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
        # Where the band is held loudest for `held_s`, and from there, where it lets go.
        start = int(np.argmax(ndimage.minimum_filter1d(smooth, width, mode="wrap", origin=-(width // 2))))
        level = float(np.median(db[start:start + width]))
        stop = start + int(np.argmax(np.roll(smooth, -start) < level - 6))
        energy = np.roll(env, -stop)[: int(tail_s * steps)] ** 2
        energy = np.maximum(energy - np.median(env ** 2), 0)
        curve = 10 * np.log10(np.maximum(np.cumsum(energy[::-1])[::-1] / energy.sum(), 1e-12))
        fit = (curve <= -fit_db[0]) & (curve >= -fit_db[1])
        slope = np.polyfit(np.flatnonzero(fit) / steps, curve[fit], 1)[0]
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


FACTS = [
    # The dryers' buzzers: an armature pulled twice each cycle of the 50 Hz mains.
    Fact(LAUNDRY, "buzzer's slaps a second (Hz)", strongest_swing_hz(60, 140, (1000, 4000)), 99, 101),
    # The spinning washer's commutator whine: 24 bars × a motor at 12 × 1000 rpm = 4.8 kHz
    # (the drum's speed wanders by a percent).
    Fact(LAUNDRY, "spin whine (Hz)", strongest_line_hz(4000, 6000), 4650, 4950),
    # A hall of 120 × 14 × 6 m in tiles and concrete, open at the tunnels: Eyring gives
    # 2.4 s at 2 kHz and 2.1 s at 4 kHz, heard as the brakes' squeal stops.
    Fact(SUBWAY, "reverberation time as the squeal stops (s)", decay_after_loudest_stop(3050, 3250), 1.7, 2.8),
    # Brake blocks on the treads squeal near 3.15 kHz, wavering by a percent.
    Fact(SUBWAY, "brake squeal (Hz)", strongest_line_hz(2500, 4000), 3050, 3250),
]
