"""打字机 typewriter: someone typing a letter on a manual typewriter, line after line.

Each key is a lever that flings a type bar up against the platen: a heavy slap of steel
through ribbon and paper onto hard rubber, ringing the machine's steel frame and the
table under it, the bar clattering back into its basket. A moment after, the
escapement lets the carriage step one letter on: a small ratchet tick from the
carriage, which travels left as the line fills. The space bar steps the carriage
without a strike. Some letters before the line's end the margin bell rings once; the
typist finishes the word, throws the return lever: the platen's line-space ratchet
clicks round, the carriage slides back across with its rack chattering under the
escapement, and stops against the margin with a clunk. Then the next line. A quiet
room, a wooden table.
"""
import numpy as np

from designer.loop import Loop
from designer.units import contact, noise, space

SECONDS = 62
SEED = 9
QUALITY = 2

LINE_LETTERS = (48, 60)        # letters and spaces on a line
BELL_BEFORE = 7                # the bell rings this many letters before the margin
WORD_LETTERS = (2, 9)
IN_WORD_S = (0.13, 0.55)       # between keys (lognormal around 0.24 s)
PAUSE_S = (0.6, 2.5)           # a pause to think, now and then between words
BELL_HZ = 2650.0
BELL_RATIOS = np.array([1.0, 2.32, 3.94, 5.71])   # a small struck dome
BELL_DECAYS_S = np.array([1.6, 0.9, 0.5, 0.3])
CARRIAGE_PLACES = 8
SPREAD = 1.0                   # how differently each blow rings the parts it meets
BELL_SPLIT = 0.003
BELL = 0.3                     # against a strike
ROOM_WET = 0.35
ROOM_AIR = 0.006


def knock(rng, rate, modes, contact_s, seconds=0.08):
    """A knock in a machine of many loose parts: each blow lands its own way."""
    return contact.knock(rng, rate, modes, contact_s, seconds, spread=SPREAD, phases=2 * np.pi)


def typed_line(rng, t, letters):
    """One line's strokes from `t`: (time, 'key' | 'space') pairs, words and spaces, now
    and then a pause between words; and the time the line is done."""
    strokes = []
    while len(strokes) < letters:
        for _ in range(int(rng.integers(*WORD_LETTERS))):
            strokes.append((t, "key"))
            t += float(np.clip(rng.lognormal(np.log(0.24), 0.35), *IN_WORD_S))
        strokes.append((t, "space"))
        t += float(np.clip(rng.lognormal(np.log(0.28), 0.3), *IN_WORD_S))
        if rng.uniform() < 0.15:
            t += rng.uniform(*PAUSE_S)
    return strokes, t


def bell(rate, rng):
    """The margin bell: a small steel dome struck once by its hammer. Each of its modes
    is a doublet (no dome is perfectly round) whose two halves the hammer, landing a
    little elsewhere each time, sets ringing in its own proportion, so each ring beats
    its own way."""
    t = np.arange(int(1.8 * rate)) / rate
    out = np.zeros(t.size)
    angle = rng.uniform(0, 2 * np.pi)
    for k, (ratio, decay, amp) in enumerate(zip(BELL_RATIOS, BELL_DECAYS_S, [1.0, 0.5, 0.35, 0.2])):
        amp *= rng.lognormal(0, 0.3)
        for half, share in ((-1, np.cos((k + 2) * angle)), (1, np.sin((k + 2) * angle))):
            hz = BELL_HZ * ratio * (1 + half * BELL_SPLIT / 2)
            out += amp * share * np.exp(-6.91 * t / decay) * np.sin(2 * np.pi * hz * t)
    return out


def carriage_return(rng, rate, parts, travel):
    """The return: the line-space ratchet clicking round, the carriage sliding back with
    its rack chattering, and the clunk at the margin; a stereo pair, sliding from where
    the line ended to where it starts."""
    seconds = 0.25 + 0.55 * travel
    n = int((seconds + 0.4) * rate)
    left, right = np.zeros(n), np.zeros(n)
    pan_at = lambda s: -0.35 + 0.7 * (1 - s / seconds)   # from the left back to the right

    def put(sound, at, position):
        i = int(at * rate)
        pair = space.pan(sound, position)
        m = min(sound.size, n - i)
        left[i:i + m] += pair[0, :m]
        right[i:i + m] += pair[1, :m]

    # The platen turns a line: three ratchet teeth, as fast as the hand pushes the lever.
    at = 0.02
    for _ in range(3):
        put(0.3 * rng.uniform(0.7, 1.0) * knock(rng, rate, parts["ratchet"], 0.0005, 0.03), at, -0.3)
        at += rng.uniform(0.018, 0.04)
    # The carriage rolls back: the rack's teeth tick past the escapement, quick at first,
    # slowing as the push runs out, each throw its own way.
    clicks = int(14 + 30 * travel)
    bend = rng.uniform(0.7, 0.95)
    for k in range(clicks):
        s = 0.1 + seconds * 0.9 * (k / clicks) ** bend + rng.normal(0, 0.003)
        put(0.25 * rng.uniform(0.6, 1.0) * knock(rng, rate, parts["rack"][rng.integers(8)], 0.0003, 0.02), s, pan_at(s))
    slide = noise.band(Loop(seconds, rate), rng, 200, 3000)
    put(0.08 * slide * np.sin(np.linspace(0, np.pi, slide.size)) ** 0.5, 0.1, 0.0)
    # The clunk at the margin shakes the whole machine: the frame, and a rattle of the
    # type bars in their basket a moment after.
    put(1.0 * knock(rng, rate, parts["frame"], 0.002, 0.25), 0.1 + seconds, 0.35)
    for _ in range(int(rng.integers(3, 7))):
        put(0.35 * rng.uniform(0.4, 1.0) * knock(rng, rate, parts["bars"][rng.integers(12)], 0.0006, 0.08),
            0.1 + seconds + rng.uniform(0.004, 0.05), rng.uniform(-0.1, 0.1))
    return np.stack([left, right])


def render(loop, rng):
    rate = loop.rate
    parts = {
        "frame": contact.body(rng, 180, 3500, 14, 0.12),    # the steel frame on the table
        # The frame with the carriage at each of a few places along its travel: the
        # carriage's mass moves, and the frame's modes with it.
        "carried": [contact.body(rng, 180, 3500, 14, 0.12) for _ in range(CARRIAGE_PLACES)],
        "platen": contact.body(rng, 120, 900, 6, 0.05),     # hard rubber: dull
        "ratchet": contact.body(rng, 2000, 9000, 8, 0.02),
        # The rack's teeth and the pawl riding them: each tooth rings its own way.
        "rack": [contact.body(rng, 2500, 10000, 6, 0.012) for _ in range(8)],
        "bars": [contact.body(rng, 1500, 7000, 6, 0.03) for _ in range(12)],
    }
    # The page, line by line: each line's strokes, then the return, then a breath
    # before the next; as many whole lines as fit, their times stretched a little to
    # close the loop, so its seam lies in a pause like any other.
    lines, t = [], 0.0
    while True:
        letters = int(rng.integers(*LINE_LETTERS))
        strokes, done = typed_line(rng, t, letters)
        ret_at = done + rng.uniform(0.5, 1.0)
        end = ret_at + 1.4 + rng.uniform(0.3, 1.2)
        if end > loop.seconds and lines:
            break
        lines.append((strokes, letters, ret_at))
        t = end
    scale = loop.seconds / t
    out = loop.zeros(2)
    for strokes, letters, ret_at in lines:
        for i, (at, kind) in enumerate(strokes):
            at *= scale
            # The carriage's place: its tick travels from right to left as the line fills.
            place = 0.35 - 0.7 * i / letters
            if kind == "key":
                carried = parts["carried"][min(CARRIAGE_PLACES - 1, i * CARRIAGE_PLACES // letters)]
                strike = (knock(rng, rate, carried, 0.0012, 0.15)
                          + 0.8 * knock(rng, rate, parts["platen"], 0.002, 0.15)
                          + 0.6 * knock(rng, rate, parts["bars"][rng.integers(12)], 0.0006, 0.15))
                loop.add(out, space.pan(rng.lognormal(0, 0.15) * strike, rng.uniform(-0.1, 0.1)), at)
                # The bar falls back into the basket.
                back = 0.15 * knock(rng, rate, parts["bars"][rng.integers(12)], 0.001, 0.05)
                loop.add(out, space.pan(back, 0.0), at + rng.uniform(0.05, 0.08))
            tick = 0.35 * knock(rng, rate, parts["ratchet"], 0.0004, 0.03)
            loop.add(out, space.pan(tick * rng.uniform(0.8, 1.2), place), at + rng.uniform(0.025, 0.04))
            if i == letters - BELL_BEFORE:
                loop.add(out, space.pan(BELL * bell(rate, rng), -0.15), at + 0.03)
        loop.add(out, carriage_return(rng, rate, parts, letters / LINE_LETTERS[1] * rng.uniform(0.9, 1.0)),
                 ret_at * scale)
    room = space.room_response(rate, rng, 0.45, bright_rt60_s=0.2, predelay_s=0.003, early=7, early_span_s=0.03)
    out = space.reverberate(loop, out, room, wet=ROOM_WET)
    air = noise.coloured(loop, rng, -4.5, channels=2, low_hz=30, high_hz=16000)
    return out + ROOM_AIR * np.std(out) * air
