"""纸张 paper: someone at a desk with a book and loose sheets: turning pages, sliding a
sheet across the desk, tapping a stack square, and now and then writing with a pencil.

Paper speaks through friction and bending. A page turned is first lifted at its
corner, the sheet's fibres crackling as it bends (a dense patter of tiny clicks), then
swept over, pushing air aside in a soft rush, and laid down with a flap. A sheet slid
across the desk rubs the wood in a dry hiss that swells and fades with the hand's push.
A pencil's graphite scratches the page in strokes, a few a second, each its own
pressure, with lifts between letters and longer ones between words. A stack of sheets
tapped on the desk gives a dull knock. A quiet room.
"""
import numpy as np
from scipy import signal

from designer.loop import Loop
from designer.units import contact, events, noise, space

SECONDS = 60
SEED = 13
QUALITY = 2

TURN_GAPS_S = (5, 14)
WRITING = 2                    # spells of writing a loop
WRITING_S = (7, 13)
SLIDES = 2
TAPS = 1
ROOM_AIR = 0.01


def burst(rng, rate, seconds, low_hz, high_hz):
    """Band noise of a given length (a fresh stretch every time)."""
    return noise.band(Loop(seconds, rate), rng, low_hz, high_hz)


def crackle(rng, rate, seconds, per_second, low_hz=1800, high_hz=9000):
    """Fibres giving as a sheet bends: tiny clicks at a rate, most faint, a few loud."""
    n = int(seconds * rate)
    clicks = (rng.uniform(0, 1, n) < per_second / rate) * np.minimum(1 + rng.pareto(1.8, n), 5)
    clicks *= rng.choice([-1.0, 1.0], n)
    sos = signal.butter(2, [low_hz, high_hz], btype="bandpass", fs=rate, output="sos")
    return signal.sosfilt(sos, clicks)


def swell(n, peak_at=0.5, sharpness=2.0):
    """A rise and fall over `n` samples, its top at `peak_at` of the way."""
    x = np.linspace(0, 1, n)
    rise = np.clip(x / peak_at, 0, 1)
    fall = np.clip((1 - x) / (1 - peak_at), 0, 1)
    return np.sin(np.pi / 2 * np.minimum(rise, fall)) ** sharpness


def page_turn(rng, rate, parts):
    """Lift, sweep and lay down one page (mono, about a second)."""
    lift = rng.uniform(0.15, 0.3)
    sweep = rng.uniform(0.3, 0.55)
    out = np.zeros(int((lift + sweep + 0.4) * rate))
    bend = crackle(rng, rate, lift + 0.1, rng.uniform(600, 1500))
    out[: bend.size] += 0.5 * bend * swell(bend.size, 0.7, 1.0)
    rush = burst(rng, rate, sweep, 250, 4000)
    rush *= swell(rush.size, 0.6)
    i = int(lift * rate)
    out[i:i + rush.size] += 0.18 * rush[: out.size - i]
    # The page flexes as it goes over: a few louder crackles along the sweep.
    flex = crackle(rng, rate, sweep, rng.uniform(150, 400), 1200, 7000)
    out[i:i + flex.size] += 0.5 * flex[: out.size - i]
    # It lands: a soft flap of paper on paper, and the air pushed out under it.
    flap = contact.knock(rng, rate, parts["book"], 0.004, 0.08, spread=0.5, phases=np.pi)
    j = int((lift + sweep) * rate)
    out[j:j + flap.size] += 0.3 * flap[: out.size - j]
    puff = burst(rng, rate, 0.06, 200, 2500)
    puff *= np.exp(-np.arange(puff.size) / (0.015 * rate))
    out[j:j + puff.size] += 0.2 * puff[: out.size - j]
    return out


def slide(rng, rate):
    """A sheet pushed across the desk: dry friction on wood swelling with the push."""
    seconds = rng.uniform(0.6, 1.1)
    hiss = burst(rng, rate, seconds, 700, 9000)
    hiss *= 1 + 0.3 * crackle(rng, rate, hiss.size / rate, 300, 700, 6000)[: hiss.size]
    return 0.2 * hiss * swell(hiss.size, rng.uniform(0.35, 0.6), 1.5)


def writing(rng, rate, seconds):
    """A pencil writing: strokes of graphite scratch, a few a second, each with its own
    pressure and length, lifted between letters and a little longer between words."""
    out = np.zeros(int((seconds + 0.5) * rate))
    t = 0.0
    while t < seconds:
        for _ in range(int(rng.integers(2, 8))):          # letters of a word
            for _ in range(int(rng.integers(1, 4))):      # strokes of a letter
                length = rng.uniform(0.06, 0.2)
                stroke = burst(rng, rate, length, 2000, 11000)
                # The graphite catches on the paper's tooth: the scratch is gritty.
                grit = np.abs(crackle(rng, rate, stroke.size / rate + 0.001, 900, 1500, 9000))[: stroke.size]
                stroke *= 1 + 0.6 * grit
                stroke *= swell(stroke.size, rng.uniform(0.2, 0.5), 1.0) * rng.uniform(0.6, 1.0)
                i = int(t * rate)
                out[i:i + stroke.size] += 0.14 * stroke[: out.size - i]
                t += length + rng.uniform(0.02, 0.06)
            t += rng.uniform(0.08, 0.2)
        t += rng.uniform(0.25, 0.6)
    return out


def render(loop, rng):
    rate = loop.rate
    parts = {"book": contact.body(rng, 120, 1500, 8, 0.03), "desk": contact.body(rng, 90, 900, 10, 0.06)}
    out = loop.zeros(2)
    for at in events.spaced(loop, rng, *TURN_GAPS_S):
        loop.add(out, space.pan(page_turn(rng, rate, parts), rng.uniform(-0.3, 0.0)), float(at))
    # Writing, sliding and tapping fall in the loop where they fall; the writer sits a
    # little right of the book.
    first = rng.uniform(0, loop.seconds)
    for k in range(WRITING):
        # One hand: the spells of writing lie apart round the loop.
        seconds = rng.uniform(*WRITING_S)
        at = (first + k * loop.seconds / WRITING) % loop.seconds
        loop.add(out, space.pan(writing(rng, rate, seconds), rng.uniform(0.1, 0.3)), float(at))
    for _ in range(SLIDES):
        sweep = slide(rng, rate)
        start, end = rng.uniform(-0.5, 0.5, 2)
        pans = np.linspace(start, end, sweep.size)
        angle = (pans + 1) * np.pi / 4
        loop.add(out, np.stack([np.cos(angle) * sweep, np.sin(angle) * sweep]), float(rng.uniform(0, loop.seconds)))
    for _ in range(TAPS):
        at = float(rng.uniform(0, loop.seconds))
        for k in range(int(rng.integers(2, 4))):
            knock = 0.25 * contact.knock(rng, rate, parts["desk"], 0.003, 0.12, spread=0.5, phases=np.pi)
            loop.add(out, space.pan(knock, 0.05), at + 0.18 * k + rng.uniform(0, 0.04))
    room = space.room_response(rate, rng, 0.4, bright_rt60_s=0.2, predelay_s=0.003, early=7, early_span_s=0.03)
    out = space.reverberate(loop, out, room, wet=0.25)
    air = noise.coloured(loop, rng, -4.5, channels=2, low_hz=30, high_hz=16000)
    return out + ROOM_AIR * np.std(out) * air
