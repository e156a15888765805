"""拥挤酒吧 crowded-bar: a packed bar on a busy night, music thumping next door.

Some twenty people crowd the room, standing close in groups and talking over each other
loudly, laughing often, their voices a dense roar with nobody clear. Glasses knock on
the bar and the tables (thick pint glass, a short dull ring), glasses touch in toasts,
bottles are set down, caps are prised off with a tink and a hiss of gas, and every so
often the barman tips empties into the bin in a crash of glass. Through the wall from
the next room comes the music at 120 beats a minute: its kick drum and bass line carry
through the wall (mass law: a wall stops the highs far better than the lows), the
snare only as a dull slap and the rest lost. The bar is small and hard, packed with
people, ringing for about six tenths of a second.
"""
import numpy as np
from scipy import signal

from designer.units import babble, crowd_space, events, filters, modal, rooms, space

SECONDS = 80                   # 40 bars of the music next door
SEED = 41
QUALITY = 4

ROOM = rooms.Room((12.0, 8.0, 3.2), walls={"wood panel": 0.4, "plaster": 0.3, "glass": 0.3},
                  floor={"wood": 0.5, "people": 0.5}, ceiling="plaster")
LISTENER = (5.0, 4.0, 1.6)
BAR = [(10.5, 2.0, 1.1), (10.5, 4.0, 1.1), (10.5, 6.0, 1.1)]
TABLES = [(2.0, 1.5, 0.9), (4.5, 1.5, 0.9), (2.5, 6.5, 0.9), (6.0, 6.5, 0.9), (7.5, 3.0, 0.9)]
WALL = (0.2, 4.0, 1.5)          # the wall to the room with the music

TALKERS = 20
GLASSES_PER_MIN = 40
TOASTS_PER_MIN = 2.5
BOTTLES_PER_MIN = 5
CAPS_PER_MIN = 3
EMPTIES = 1
BEAT_S = 0.5                    # 120 beats a minute
TALK = 0.35
MUSIC = 0.5


def bandnoise(rng, n, rate, low, high):
    return signal.sosfilt(signal.butter(2, [low, high], btype="bandpass", fs=rate, output="sos"),
                          rng.standard_normal(n))


def glass_knock(rng, rate):
    """A pint glass put down hard: its thick wall rings briefly, low for glass."""
    hz = rng.uniform(1100, 1800) * np.array([1, 2.4, 4.2])
    ring = modal.modes(hz, [0.08, 0.05, 0.03], [1, 0.5, 0.3] * rng.uniform(0.6, 1.4, 3), rate, 0.15, rng)
    knock = modal.strike(modal.modes([250, 600], [0.03, 0.02], [1, 0.5], rate, 0.15, rng), rate, 0.002)
    return rng.lognormal(0, 0.4) * (ring + knock)


def toast(rng, rate):
    """Glasses touched: a brighter, longer ring of two glasses at once."""
    out = np.zeros(int(0.9 * rate))
    for _ in range(int(rng.integers(2, 5))):
        hz = rng.uniform(1400, 2600) * np.array([1, 2.3, 4.0])
        ring = modal.modes(hz, [0.6, 0.3, 0.15], [1, 0.4, 0.2], rate, 0.9, rng)
        at = int(rng.uniform(0, 0.08) * rate)
        out[at:] += ring[: out.size - at]
    return out


def bottle(rng, rate):
    """A bottle set down: the glass's ring over the air in it, a hollow knock."""
    hz = rng.uniform(700, 1100) * np.array([1, 2.6, 4.6])
    ring = modal.modes(hz, [0.15, 0.08, 0.05], [1, 0.5, 0.3], rate, 0.25, rng)
    cavity = modal.modes([rng.uniform(150, 250)], [0.06], [0.8], rate, 0.25, rng)
    return rng.lognormal(0, 0.3) * (ring + cavity)


def cap(rng, rate):
    """A cap prised off: the crown's tink and the gas hissing out."""
    n = int(0.5 * rate)
    t = np.arange(n) / rate
    tink = modal.modes(rng.uniform(3500, 5000) * np.array([1, 2.2]), [0.05, 0.03], [1, 0.4], rate, 0.5, rng)[:n]
    hiss = bandnoise(rng, n, rate, 2500, 12000) * np.exp(-t / 0.12) * (1 - np.exp(-t / 0.005))
    return tink + 0.6 * hiss


def empties(rng, rate):
    """A crate of empties tipped into the bin: dozens of bottles striking one another
    over a second or two, a few shattering."""
    n = int(2.5 * rate)
    out = np.zeros(n)
    for at in np.sort(rng.gamma(2.0, 0.25, int(rng.integers(30, 50)))):
        if at > 2.0:
            continue
        sound = bottle(rng, rate) * rng.uniform(0.3, 1.0)
        i = int(at * rate)
        m = min(sound.size, n - i)
        out[i:i + m] += sound[:m]
    for at in rng.uniform(0.2, 1.2, int(rng.integers(1, 4))):
        m = int(0.3 * rate)
        shards = bandnoise(rng, m, rate, 2000, 14000) * np.exp(-np.arange(m) / rate / 0.06)
        i = int(at * rate)
        out[i:i + m] += 0.8 * shards[: n - i]
    return out


def music(loop, rng):
    """The band in the next room at 120 beats a minute: a four-on-the-floor kick, a
    snare on two and four, closed hats in eighths, and a bass line walking a minor
    progression two bars a chord, its notes plucked and decaying; played by people,
    so each hit a little early or late and never quite as loud."""
    rate = loop.rate
    out = loop.zeros()
    beats = int(round(loop.seconds / BEAT_S))
    t_kick = np.arange(int(0.4 * rate)) / rate
    # The progression: A minor, F, C, G, in bass notes (Hz), two bars (8 beats) each.
    roots = [55.0, 43.65, 65.41, 49.0]
    # Bass riffs in semitones over the root, one note per half beat; each chord's two
    # bars take one of them, as a bassist varies a part.
    riffs = [[0, 0, 12, 0, 7, 0, 10, 12], [0, 12, 0, 7, 0, 3, 5, 7], [0, 0, 7, 7, 10, 10, 12, 7]]
    chosen = [int(rng.integers(len(riffs))) for _ in range(beats // 8 + 1)]
    for beat in range(beats):
        at = beat * BEAT_S + rng.normal(0, 0.004)
        # The kick: a drum head's thump sweeping down from 120 to 50 Hz.
        sweep = 50 + 70 * np.exp(-t_kick / 0.03)
        kick = np.sin(2 * np.pi * np.cumsum(sweep) / rate) * np.exp(-t_kick / 0.18)
        loop.add(out, rng.uniform(0.85, 1.0) * kick, float(at % loop.seconds))
        if beat % 2 == 1:
            n = int(0.25 * rate)
            snare = (bandnoise(rng, n, rate, 150, 6000) * np.exp(-np.arange(n) / rate / 0.07)
                     + 0.6 * np.sin(2 * np.pi * 190 * np.arange(n) / rate) * np.exp(-np.arange(n) / rate / 0.05))
            loop.add(out, 0.5 * rng.uniform(0.8, 1.0) * snare, float((at + rng.normal(0, 0.004)) % loop.seconds))
        for half in range(2):
            n = int(0.05 * rate)
            hat = bandnoise(rng, n, rate, 6000, 14000) * np.exp(-np.arange(n) / rate / 0.015)
            loop.add(out, 0.15 * rng.uniform(0.6, 1.0) * hat, float((at + half * BEAT_S / 2) % loop.seconds))
        # The bass: a plucked string's harmonics, two notes a beat.
        root = roots[(beat // 8) % len(roots)]
        for half in range(2):
            riff = riffs[chosen[beat // 8]]
            step = riff[(2 * beat + half) % len(riff)]
            hz = root * 2 ** (step / 12)
            n = int(0.26 * rate)
            tb = np.arange(n) / rate
            note = sum(np.sin(2 * np.pi * k * hz * tb) * 0.6 ** (k - 1) * np.exp(-tb * (3 + 4 * k)) for k in range(1, 6))
            note *= np.clip(tb / 0.004, 0, 1) * np.clip((0.26 - tb) / 0.02, 0, 1)
            loop.add(out, 0.6 * rng.uniform(0.85, 1.0) * note, float((at + half * BEAT_S / 2) % loop.seconds))
    return out


def render(loop, rng):
    rate = loop.rate
    scene = rooms.Scene(loop, ROOM, rng, LISTENER)

    def somewhere():
        places = BAR + TABLES
        return places[int(rng.integers(len(places)))]

    for at in events.poisson(loop, rng, GLASSES_PER_MIN / 60):
        scene.add(0.3 * glass_knock(rng, rate), float(at), somewhere())
    for at in events.poisson(loop, rng, TOASTS_PER_MIN / 60):
        scene.add(0.15 * toast(rng, rate), float(at), somewhere())
    for at in events.poisson(loop, rng, BOTTLES_PER_MIN / 60):
        scene.add(0.3 * bottle(rng, rate), float(at), BAR[int(rng.integers(len(BAR)))])
    for at in events.poisson(loop, rng, CAPS_PER_MIN / 60):
        scene.add(0.2 * cap(rng, rate), float(at), BAR[int(rng.integers(len(BAR)))])
    for at in events.spaced(loop, rng, 0.6 * loop.seconds / EMPTIES, 1.4 * loop.seconds / EMPTIES):
        scene.add(0.3 * empties(rng, rate), float(at), (11.5, 7.5, 0.8))
    # The music through the wall: a wall's transmission loss rises some 6 dB an octave
    # (mass law), so above a couple of hundred hertz little comes through.
    through = space.muffle(music(loop, rng), loop, 120, slope=1.0)
    through = filters.butter(through, loop, "lowpass", 900, order=2)
    scene.add(MUSIC * through, 0, WALL)
    things = scene.render()
    response, critical = crowd_space.reverberation(ROOM, rate, rng, LISTENER, (8.0, 5.0, 1.6))
    talk = babble.crowd(loop, rng, talkers=TALKERS, distance_m=(1.0, 7.0), room=response, critical_m=critical,
                        laughter=0.18, lulls=0.03)
    return things + TALK * talk
