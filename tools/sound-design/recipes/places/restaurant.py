"""餐厅 restaurant: a restaurant's dining room at dinner, heard from a table.

Some sixteen diners talk at their tables, couples and groups of four, their talk a
warm murmur with laughter in it and no word clear. Cutlery works on plates all round:
a fork's tines or a knife's edge tapping the glaze, each tap ringing the plate's wide
ceramic modes, and now and then a knife drawn across, a short scrape through the same
ring. Glasses are set down on the tables, and once in a while two are touched in a
toast, ringing long with the slow beat of each glass's paired modes. Behind a
swinging door the kitchen clatters: pans on the range, plates stacked, a lid dropped,
the extractor's roar, all muffled by the door, until a waiter pushes through and for
a few seconds it is heard clear. The room is plastered and panelled, with curtains,
ringing for about a second.
"""
import numpy as np
from scipy import signal

from designer.units import babble, crowd_space, events, filters, modal, rooms, space

SECONDS = 90
SEED = 31
QUALITY = 5

ROOM = rooms.Room((14.0, 9.0, 3.4), walls={"plaster": 0.5, "wood panel": 0.25, "curtain": 0.1, "glass": 0.15},
                  floor={"wood": 0.75, "people": 0.25}, ceiling="plaster")
LISTENER = (6.0, 4.5, 1.2)
TABLES = [(1.5, 1.5, 0.8), (4.0, 1.2, 0.8), (7.0, 1.5, 0.8), (10.5, 1.5, 0.8), (12.5, 3.5, 0.8),
          (2.0, 7.5, 0.8), (5.0, 7.8, 0.8), (8.0, 7.5, 0.8), (11.0, 7.0, 0.8), (8.5, 4.5, 0.8)]
KITCHEN_DOOR = (13.8, 7.5, 1.5)

TALKERS = 16
TAPS_PER_MIN = 70          # cutlery on plates, all tables together
SCRAPES_PER_MIN = 6
GLASSES_DOWN_PER_MIN = 6
TOASTS = 2
KITCHEN_CLATTER_PER_S = 1.2
DOOR_SWINGS = 3
TALK = 0.2


def bandnoise(rng, n, rate, low, high):
    return signal.sosfilt(signal.butter(2, [low, high], btype="bandpass", fs=rate, output="sos"),
                          rng.standard_normal(n))


def plate_modes(rng):
    """A dinner plate's lowest modes: a wide, thin ceramic disc rim-heavy, its first
    ring near 1–1.6 kHz."""
    return rng.uniform(1000, 1600) * np.array([1, 1.65, 2.4, 3.3, 4.4])


def tap(rng, rate):
    """A fork or knife tapping a plate: a metal click, the plate ringing a fifth of a
    second, the cutlery's own short high ring."""
    n = int(0.3 * rate)
    plate = modal.modes(plate_modes(rng), [0.2, 0.15, 0.1, 0.08, 0.06], [1, 0.7, 0.5, 0.35, 0.25] * rng.uniform(0.5, 1.5, 5),
                        rate, 0.3, rng)[:n]
    metal = modal.modes(rng.uniform(4500, 7000) * np.array([1, 2.7]), [0.03, 0.02], [0.6, 0.3], rate, 0.3, rng)[:n]
    return rng.lognormal(0, 0.4) * (plate + metal)


def scrape(rng, rate):
    """A knife drawn across a plate: the edge sticking and slipping over the glaze, a
    rough noise through the plate's ring, a quarter to half a second."""
    seconds = rng.uniform(0.25, 0.5)
    n = int(seconds * rate)
    t = np.arange(n) / rate
    rough = bandnoise(rng, n, rate, 1500, 9000) * np.sin(np.pi * t / seconds) ** 2
    out = np.zeros(n)
    for hz in plate_modes(rng)[:4]:
        out += signal.sosfilt(filters.resonator_sos(hz, 0.05, rate), rough)
    return 0.5 * out + 0.1 * rough


def glass_down(rng, rate):
    """A glass set down on a tablecloth: a dull knock with a little of the glass's ring."""
    ring = modal.modes(rng.uniform(1200, 1900) * np.array([1, 2.3, 4.0]), [0.15, 0.1, 0.06], [0.3, 0.15, 0.1],
                       rate, 0.25, rng)
    knock = modal.strike(modal.modes([300, 700], [0.03, 0.02], [1, 0.4], rate, 0.25, rng), rate, 0.002)
    return rng.lognormal(0, 0.3) * (ring + 0.6 * knock)


def toast(rng, rate):
    """Two wine glasses touched: each bowl rings long at its own modes, each mode a
    close pair (the bowl is never quite round) beating slowly."""
    out = np.zeros(int(2.5 * rate))
    for _ in range(2):
        base = rng.uniform(900, 1400) * np.array([1, 2.32, 4.1])
        split = 1 + rng.uniform(0.002, 0.006, 3)
        out += modal.modes(np.concatenate([base, base * split]), [2.0, 1.2, 0.6] * 2,
                           [1, 0.4, 0.2, 0.8, 0.3, 0.15], rate, 2.5, rng)[: out.size]
    return out


def kitchen(loop, rng):
    """The kitchen's own sound, as heard at its door: the extractor hood's roar, and
    clatter (pans knocked on the range, plates stacked, a lid dropped, a whisk)."""
    rate = loop.rate
    hood = bandnoise(rng, loop.length, rate, 80, 3000)
    out = 0.15 * signal.sosfilt(signal.butter(1, 600, fs=rate, output="sos"), hood) * 3
    for at in events.clustered(loop, rng, KITCHEN_CLATTER_PER_S / 3, 3, 0.4):
        kind = rng.uniform()
        if kind < 0.4:        # a pan on the range: a steel shell's modes, low and long
            hz = rng.uniform(300, 600) * np.array([1, 1.9, 2.8, 4.3, 5.9])
            sound = modal.modes(hz, [0.4, 0.3, 0.2, 0.15, 0.1], [1, 0.7, 0.5, 0.3, 0.2], rate, 0.5, rng)
        elif kind < 0.8:      # plates stacked: ceramic on ceramic, bright and short
            sound = 0.6 * tap(rng, rate)
        else:                 # a lid or a ladle dropped: a clang and its bounce
            hz = rng.uniform(700, 1200) * np.array([1, 2.1, 3.6, 5.2])
            ring = modal.modes(hz, [0.5, 0.3, 0.2, 0.1], [1, 0.6, 0.4, 0.3], rate, 0.9, rng)
            sound = ring.copy()
            bounce = int(rng.uniform(0.1, 0.2) * rate)
            sound[bounce:] += 0.5 * ring[: sound.size - bounce]
        loop.add(out, rng.lognormal(0, 0.4) * sound, float(at))
    return out


def through_door(loop, rng, sound):
    """The kitchen through its swinging door: muffled (a door's mass takes the highs)
    except while a waiter pushes through, when it is heard clear for a few seconds."""
    muffled = space.muffle(sound, loop, 500, slope=1.5) * 0.35
    t = loop.times()
    opened = np.zeros(loop.length)
    for at in events.spaced(loop, rng, loop.seconds / DOOR_SWINGS * 0.6, loop.seconds / DOOR_SWINGS * 1.4):
        since = (t - at) % loop.seconds
        held = rng.uniform(2.0, 4.0)
        # The door swings open fast and flaps shut over a second.
        opened = np.maximum(opened, np.clip(since / 0.3, 0, 1) * np.clip(1 - (since - held) / 1.2, 0, 1))
    return muffled * (1 - opened) + sound * opened, opened


def render(loop, rng):
    rate = loop.rate
    scene = rooms.Scene(loop, ROOM, rng, LISTENER)

    def at_a_table():
        return TABLES[int(rng.integers(len(TABLES)))]

    for at in events.clustered(loop, rng, TAPS_PER_MIN / 60 / 3, 3, 0.6):
        scene.add(0.3 * tap(rng, rate), float(at), at_a_table())
    for at in events.poisson(loop, rng, SCRAPES_PER_MIN / 60):
        scene.add(0.25 * scrape(rng, rate), float(at), at_a_table())
    for at in events.poisson(loop, rng, GLASSES_DOWN_PER_MIN / 60):
        scene.add(0.3 * glass_down(rng, rate), float(at), at_a_table())
    for at in events.spaced(loop, rng, loop.seconds / TOASTS * 0.5, loop.seconds / TOASTS * 1.5):
        scene.add(0.2 * toast(rng, rate), float(at), at_a_table())
    heard, _ = through_door(loop, rng, kitchen(loop, rng))
    scene.add(0.5 * heard, 0, KITCHEN_DOOR)
    things = scene.render()
    response, critical = crowd_space.reverberation(ROOM, rate, rng, LISTENER, (9.0, 6.0, 1.2))
    talk = babble.crowd(loop, rng, talkers=TALKERS, distance_m=(1.8, 10.0), room=response, critical_m=critical,
                        laughter=0.07, lulls=0.1)
    return things + TALK * talk
