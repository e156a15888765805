"""键盘 keyboard: someone typing on a mechanical keyboard at a desk, in words and pauses.

A typist's keys come in words, a key every fifth of a second or so (about four a second with the pauses), a space between
words, a pause to think between phrases, the return key at a phrase's end, and now and
then a run of backspaces over a mistake before the word is typed again. Each key
strike is a finger meeting the keycap, the switch's click, and the cap bottoming out
on the plate with a clack; when the finger lifts, the spring throws the cap back up
with a second, lighter clack. Every key rings the plate and case from its own place,
so no two keys sound alike; the space bar and the return key are long caps on wire
stabilisers, heavier and lower, and the space bar's wire rattles. The keyboard lies on
a wooden desk, which thumps a little under the heavy keys; the room is small and quiet.
"""
import numpy as np
from designer.units import contact, noise, space

SECONDS = 60
SEED = 6
QUALITY = 3

IN_WORD_S = (0.12, 0.6)       # between keys in a word (lognormal around 0.22 s)
WORD_LETTERS = (2, 9)
PHRASE_WORDS = (3, 9)
THINK_S = (0.8, 3.5)          # a pause between phrases
MISTAKES = 0.12               # how often a word is rubbed out and typed again
KEYS = 36                     # letter and number keys, each its own sound
PLATE_HZ = (1800, 9000)
CASE_HZ = (300, 1400)
ROOM_WET = 0.5               # a small room with a desk and a wall close by
ROOM_AIR = 0.006


def typing(rng, seconds):
    """The strokes round the loop as (time, key) pairs, key an index into the letters or
    'space', 'return', 'back': words of letters, spaces, phrases ending in return and a
    pause, and sometimes a word rubbed out with backspaces and typed again."""
    strokes, t = [], 0.0

    def gap():
        return float(np.clip(rng.lognormal(np.log(0.22), 0.35), *IN_WORD_S))

    while t < seconds:
        for w in range(int(rng.integers(*PHRASE_WORDS))):
            letters = int(rng.integers(*WORD_LETTERS))
            word = rng.integers(0, KEYS, letters)
            for key in word:
                strokes.append((t, int(key)))
                t += gap()
            if rng.uniform() < MISTAKES:
                # Seeing the slip takes a moment; backspaces come quick and even.
                t += rng.uniform(0.3, 0.8)
                for _ in range(int(rng.integers(2, letters + 2))):
                    strokes.append((t, "back"))
                    t += rng.uniform(0.09, 0.13)
                t += rng.uniform(0.2, 0.5)
                for key in word:
                    strokes.append((t, int(key)))
                    t += gap()
            strokes.append((t, "space"))
            t += gap() * 1.2
        strokes.append((t, "return"))
        t += rng.uniform(*THINK_S)
    # The loop closes on a pause like any other: times scaled to fit.
    scale = seconds / t
    return [(at * scale, key) for at, key in strokes]


def render(loop, rng):
    rate = loop.rate
    letters = [contact.body(rng, *PLATE_HZ, 8, 0.03) for _ in range(KEYS)]
    places = rng.uniform(-0.45, 0.45, KEYS)
    heavy = {
        "space": (contact.body(rng, 500, 4000, 10, 0.05), 0.0, 1.35),
        "return": (contact.body(rng, 700, 5000, 9, 0.04), 0.45, 1.3),
        "back": (contact.body(rng, 1200, 7000, 8, 0.035), 0.5, 1.1),
    }
    case = contact.body(rng, *CASE_HZ, 6, 0.06)
    out = loop.zeros(2)
    desk = loop.zeros()
    for at, key in typing(rng, loop.seconds):
        body, place, weight = heavy[key] if isinstance(key, str) else (letters[key], places[key], 1.0)
        force = weight * rng.lognormal(0, 0.12)
        down = contact.knock(rng, rate, body, rng.uniform(0.0012, 0.0024)) + 0.5 * contact.knock(rng, rate, case, 0.002)
        # The switch's click a few milliseconds before the cap bottoms out.
        click = 0.25 * contact.knock(rng, rate, body, 0.0003, 0.02)
        stroke = np.zeros(down.size + int(0.01 * rate))
        stroke[: click.size] += click
        lead = int(rng.uniform(0.004, 0.009) * rate)
        stroke[lead:lead + down.size] += down
        if key == "space":
            # The stabiliser's wire rattles in its clips a moment after.
            rattle = 0.35 * contact.knock(rng, rate, heavy["back"][0], 0.0004, 0.03)
            later = lead + int(rng.uniform(0.006, 0.012) * rate)
            stroke[later:later + rattle.size] += rattle
        loop.add(out, space.pan(force * stroke, place), float(at))
        if weight > 1.25:
            thud = np.exp(-np.arange(int(0.06 * rate)) / (0.012 * rate)) * np.sin(
                2 * np.pi * rng.uniform(110, 160) * np.arange(int(0.06 * rate)) / rate)
            loop.add(desk, 0.5 * force * thud, float(at) + lead / rate)
        # The finger lifts; the spring throws the cap back up.
        up = 0.4 * force * contact.knock(rng, rate, body, rng.uniform(0.0006, 0.001))
        loop.add(out, space.pan(up, place), float(at) + rng.uniform(0.07, 0.14) * weight)
    out += space.pan(desk, 0.0)
    room = space.room_response(rate, rng, 0.4, bright_rt60_s=0.2, predelay_s=0.003, early=7, early_span_s=0.025)
    out = space.reverberate(loop, out, room, wet=ROOM_WET)
    air = noise.coloured(loop, rng, -4.5, channels=2, low_hz=30, high_hz=16000)
    return out + ROOM_AIR * np.std(out) * air
