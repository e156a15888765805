"""摩斯电码 Morse code: a radio operator sending Sonvale's short messages in CW, heard
through a receiver's little loudspeaker.

A hand sending at a steady 20 words a minute keys a carrier on and off with standard
timing (PARIS: a dit one unit, a dah three, one unit between the elements of a letter,
three between letters, seven between words), a pause between messages. The
transmitter shapes every key-down with a rise and fall of a few milliseconds, so the
tone starts and stops without a click. The receiver beats the carrier down to a tone
near 700 Hz that drifts a hertz or two as its oscillator warms; the signal fades slowly
as the path through the ionosphere changes, behind it the band's hiss through the
receiver's speech filter, now and then a crash of distant lightning's static. The
speaker stands on a desk, a little right, in a small room.
"""
import numpy as np
from scipy import signal

from designer.units import filters, modulation, noise, space

SEED = 2
QUALITY = 2
WPM = 20
UNIT_S = 1.2 / WPM           # the length of a dit (PARIS timing)
MESSAGE_GAP_UNITS = 21       # the operator's pause between messages
MESSAGES = [
    "CQ CQ DE SONVALE",
    "RAIN ON THE ROOF TONIGHT",
    "KETTLE IS ON",
    "WIND FROM THE WEST",
    "ALL QUIET HERE",
    "BIRDS AT DAWN",
    "SLEEP WELL 73",
]

CODE = {
    "A": ".-", "B": "-...", "C": "-.-.", "D": "-..", "E": ".", "F": "..-.", "G": "--.", "H": "....",
    "I": "..", "J": ".---", "K": "-.-", "L": ".-..", "M": "--", "N": "-.", "O": "---", "P": ".--.",
    "Q": "--.-", "R": ".-.", "S": "...", "T": "-", "U": "..-", "V": "...-", "W": ".--", "X": "-..-",
    "Y": "-.--", "Z": "--..", "0": "-----", "1": ".----", "2": "..---", "3": "...--", "4": "....-",
    "5": ".....", "6": "-....", "7": "--...", "8": "---..", "9": "----.",
}

TONE_HZ = 700
DRIFT_HZ = 5.0               # the receiver's oscillator wandering (RMS)
DRIFT_BAND_HZ = (0.01, 0.1)  # and how fast
RISE_S = 0.005               # the keying's shaped edges
FADE_DB = 3.0                # how deep the slow fading swings (RMS, dB)
PASSBAND_HZ = (250, 4500)   # the receiver's wide filter, the hiss through it
HISS = 0.7                   # the band's hiss in the receiver's passband, against the signal
CRASHES_PER_S = 0.08         # static from far thunderstorms
STATIC = 0.15                # its level over the loop, against the hiss
PLACE = 0.25


def keying(messages):
    """The key's states, one per unit (True down), round the circle: each message's
    words, then the pause before the next (the last leads into the first)."""
    units = []
    for message in messages:
        for w, word in enumerate(message.split()):
            for c, letter in enumerate(word):
                for e, element in enumerate(CODE[letter]):
                    units += [True] * (1 if element == "." else 3)
                    if e < len(CODE[letter]) - 1:
                        units.append(False)
                if c < len(word) - 1:
                    units += [False] * 3
            if w < len(message.split()) - 1:
                units += [False] * 7
        units += [False] * MESSAGE_GAP_UNITS
    return np.array(units)


KEY = keying(MESSAGES)
SECONDS = KEY.size * UNIT_S  # the loop is the messages once round


def shaped(key, loop):
    """The keyed carrier's envelope: the units held for their length, every edge a
    raised-cosine rise or fall of RISE_S, round the circle."""
    unit = loop.samples(UNIT_S)
    held = np.repeat(key.astype(float), unit)[: loop.length]
    edge = np.hanning(loop.samples(RISE_S) + 2)[1:-1]
    kernel = np.zeros(loop.length)
    kernel[: edge.size] = edge / edge.sum()
    # The rise begins where the key goes down, the fall where it comes up.
    return np.clip(np.fft.irfft(np.fft.rfft(held) * np.fft.rfft(kernel), loop.length), 0, 1)


def tone(loop, rng):
    """The beat note, its pitch drifting slowly; the base pitch is nudged to a whole
    number of cycles round the loop, and the drift has none of its own, so the phase
    closes the circle."""
    base = round(TONE_HZ * loop.seconds) / loop.seconds
    drift = DRIFT_HZ * modulation.wander(loop, rng, *DRIFT_BAND_HZ)
    drift -= drift.mean()
    return np.sin(2 * np.pi * np.cumsum(base + drift) / loop.rate)


def crash(rng, rate):
    """A static crash: a burst of crackling impulses over a fraction of a second."""
    n = int(rng.uniform(0.1, 0.4) * rate)
    bursts = (rng.uniform(0, 1, n) < 400 / rate) * np.minimum(1 + rng.pareto(1.5, n), 4) * rng.choice([-1, 1], n)
    return bursts * np.exp(-np.arange(n) / (0.35 * n))


def render(loop, rng):
    # The path through the ionosphere changes slowly: the signal fades and swells.
    fading = modulation.positive(modulation.wander(loop, rng, 0.02, 0.15), FADE_DB / 8.69)
    carrier = shaped(KEY, loop) * tone(loop, rng) * fading
    hiss = noise.band(loop, rng, *PASSBAND_HZ)
    static = loop.zeros()
    for at in np.sort(rng.uniform(0, loop.seconds, rng.poisson(CRASHES_PER_S * loop.seconds))):
        loop.add(static, crash(rng, loop.rate), float(at))
    static = filters.butter(static, loop, "bandpass", list(PASSBAND_HZ))
    static *= STATIC * HISS / (np.sqrt(np.mean(static ** 2)) or 1.0)
    received = carrier / np.sqrt(np.mean(carrier ** 2)) + HISS * hiss + static
    # The little speaker: no deep bass, a bump in its upper mids, a gentle roll-off.
    sos = np.vstack([signal.butter(2, 180, btype="highpass", fs=loop.rate, output="sos"),
                     signal.butter(2, 3500, fs=loop.rate, output="sos")])
    speaker = filters.circular_sos(received, sos)
    room = space.room_response(loop.rate, rng, 0.35, bright_rt60_s=0.2, predelay_s=0.004, early=7,
                               early_span_s=0.03)
    out = space.reverberate(loop, space.pan(speaker, PLACE), room, wet=0.15)
    air = noise.coloured(loop, rng, -4.5, channels=2, low_hz=30, high_hz=16000)
    return out + 0.01 * air
