"""咖啡馆 cafe: a small, busy café, heard from a table in the middle.

A dozen people talk at their tables in twos and threes, near enough to be a murmur
with voices in it, none clear, laughing now and then. Cups are set down on saucers
all round: a ceramic clink, its bright modes ringing briefly, often a second smaller
tap as the cup settles; now and then someone stirs, a spoon knocking round the inside
of a cup four or five times a second. At the counter the espresso machine works: the
grinder's motor grinding beans for several seconds, the portafilter tamped and locked
with a knock, the pump's buzz at the mains while a shot runs, the steam wand's roar
and the milk's hiss and screech as it is frothed, and the old grounds knocked out.
The door opens now and then: the bell over it rings, the street comes in for a moment
and the door swings shut. The room is small and lively, its reverberation about
seven tenths of a second.
"""
import numpy as np
from scipy import signal

from designer.units import babble, crowd_space, events, filters, machines, modal, rooms

SECONDS = 90
SEED = 8
QUALITY = 5

ROOM = rooms.Room((11.0, 7.0, 3.2), walls={"plaster": 0.55, "glass": 0.3, "wood panel": 0.15},
                  floor={"wood": 0.7, "people": 0.3}, ceiling={"plaster": 0.7, "acoustic tile": 0.3})
LISTENER = (5.0, 3.5, 1.2)
TABLES = [(1.5, 1.2, 0.8), (3.5, 1.0, 0.8), (6.5, 1.2, 0.8), (8.5, 1.5, 0.8), (2.0, 5.8, 0.8),
          (4.5, 6.0, 0.8), (7.0, 5.8, 0.8), (6.0, 3.8, 0.8)]
COUNTER = (9.8, 5.5, 1.1)
DOOR = (0.3, 3.5, 2.0)

TALKERS = 12
CUPS_PER_MIN = 22            # cups set down round the room
STIRS_PER_MIN = 2.5
DOORS = 2
ESPRESSO_SHOTS = 2
TALK = 0.15                  # the talk's RMS against the room's own sounds


def cup_on_saucer(rng, rate):
    """A cup set down on its saucer: two porcelain shells struck together, their
    modes (the cup's lowest near 2–3 kHz, the saucer's above) ringing a tenth of a
    second; often a second small tap as the cup rocks and settles."""
    cup = rng.uniform(1900, 2900) * np.array([1, 2.32, 3.9, 5.6])
    saucer = rng.uniform(3200, 4200) * np.array([1, 1.9, 3.1])
    n = int(0.35 * rate)
    ring = modal.modes(np.concatenate([cup, saucer]), [0.12, 0.09, 0.06, 0.04, 0.08, 0.05, 0.03],
                       [1, 0.6, 0.45, 0.3, 0.7, 0.45, 0.3] * rng.uniform(0.5, 1.5, 7), rate, 0.35, rng)[:n]
    tap = np.zeros(n)
    if rng.uniform() < 0.6:
        at = int(rng.uniform(0.04, 0.12) * rate)
        small = modal.modes(cup[:2] * rng.uniform(0.99, 1.01), [0.06, 0.04], [1, 0.5], rate, 0.2, rng)
        tap[at:at + small.size] = rng.uniform(0.2, 0.5) * small[: n - at]
    # The contact is hard: a click of a fraction of a millisecond starts it.
    click = np.zeros(n)
    width = int(0.0004 * rate) + 2
    click[:width] = rng.standard_normal(width) * np.hanning(width)
    return rng.lognormal(0, 0.35) * (ring + tap + 0.6 * click)


def stirring(rng, rate):
    """A spoon stirred in a cup: it knocks the cup's wall at each turn, four or five
    times a second for a few seconds, each knock ringing the cup (filled, so lower and
    shorter than empty)."""
    turns = int(rng.integers(8, 20))
    pace = rng.uniform(4.0, 5.5)
    n = int((turns / pace + 0.3) * rate)
    out = np.zeros(n)
    cup = rng.uniform(1500, 2300) * np.array([1, 2.3, 3.9])
    for k in range(turns):
        at = int((k + rng.normal(0, 0.06)) / pace * rate) % n
        knock = modal.modes(cup * rng.uniform(0.99, 1.01), [0.05, 0.035, 0.025], [1, 0.5, 0.3], rate, 0.08, rng)
        m = min(knock.size, n - at)
        out[at:at + m] += rng.uniform(0.25, 0.6) * knock[:m]
    return out


def noise(rng, n, rate, low, high):
    x = rng.standard_normal(n)
    return signal.sosfilt(signal.butter(2, [low, high], btype="bandpass", fs=rate, output="sos"), x)


def espresso(rng, rate):
    """One coffee made at the machine: grinding, tamping and locking in, the shot
    pulled, the milk steamed, the grounds knocked out. Returns the sound and its
    parts' times."""
    seconds = 52.0
    n = int(seconds * rate)
    t = np.arange(n) / rate
    out = np.zeros(n)

    def add(sound, at):
        i = int(at * rate)
        m = min(sound.size, n - i)
        out[i:i + m] += sound[:m]

    # The grinder: its motor's whine and roar, the beans cracking between the burrs.
    grind_s = rng.uniform(5, 8)
    g = int(grind_s * rate)
    tg = np.arange(g) / rate
    motor_hz = rng.uniform(380, 460)
    envelope = np.clip(tg / 0.3, 0, 1) * np.clip((grind_s - tg) / 0.6, 0, 1)
    roar = noise(rng, g, rate, 300, 7000) * (1 + 0.3 * np.sin(2 * np.pi * motor_hz / 8 * tg))
    cracks = (rng.uniform(size=g) < 600 / rate) * rng.lognormal(0, 0.6, g)
    cracks = signal.sosfilt(signal.butter(2, [1500, 9000], btype="bandpass", fs=rate, output="sos"), cracks)
    whine = np.sin(2 * np.pi * motor_hz * tg) + 0.4 * np.sin(4 * np.pi * motor_hz * tg)
    add(envelope * (0.12 * roar + 0.3 * cracks + 0.06 * whine), 1.0)
    # Tamped, then the portafilter locked into the group: two knocks of metal on metal.
    for at, hz in [(grind_s + 3.0, 900), (grind_s + 5.5, 1400)]:
        knock = modal.modes(hz * np.array([1, 2.6, 4.3, 6.8]), [0.05, 0.04, 0.03, 0.02], [1, 0.6, 0.4, 0.25],
                            rate, 0.15, rng)
        add(0.4 * knock, at)
    # The pump: a vibratory pump driven by the mains, buzzing through the shot.
    shot_at, shot_s = grind_s + 7.0, rng.uniform(22, 28)
    s = int(shot_s * rate)
    ts = np.arange(s) / rate
    buzz = sum(a * np.sin(2 * np.pi * k * machines.MAINS_HZ * ts + k) for k, a in [(1, 1.0), (2, 0.7), (3, 0.4),
                                                                                        (4, 0.3), (6, 0.15)])
    buzz *= np.clip(ts / 0.2, 0, 1) * np.clip((shot_s - ts) / 0.3, 0, 1)
    drip = noise(rng, s, rate, 600, 3000) * 0.1 * np.clip((ts - 4) / 3, 0, 1) * np.clip((shot_s - ts) / 0.3, 0, 1)
    add(0.12 * buzz + drip, shot_at)
    # The steam wand: a roar of steam, and as its tip is in the milk, the hiss and a
    # screech whose pitch climbs as the milk thickens.
    steam_at, steam_s = shot_at + 4.0, rng.uniform(10, 14)
    w = int(steam_s * rate)
    tw = np.arange(w) / rate
    steam = signal.sosfilt(signal.butter(1, 5000, fs=rate, output="sos"), noise(rng, w, rate, 1500, 12000))
    screech_hz = rng.uniform(900, 1200) * (1 + 0.6 * tw / steam_s) * (1 + 0.02 * np.sin(2 * np.pi * 3.3 * tw))
    screech = np.sin(2 * np.pi * np.cumsum(screech_hz) / rate) * (0.3 + 0.7 * (np.sin(2 * np.pi * 0.4 * tw) > 0.3))
    gate = np.clip(tw / 0.15, 0, 1) * np.clip((steam_s - tw) / 0.2, 0, 1)
    add(gate * (0.15 * steam + 0.04 * screech), steam_at)
    # The grounds knocked out of the portafilter onto the knock box's bar: three thuds.
    for k in range(3):
        thud = modal.strike(modal.modes([180, 420, 760], [0.1, 0.06, 0.04], [1, 0.5, 0.3], rate, 0.2, rng),
                            rate, 0.003)
        add(0.5 * thud, shot_at + shot_s + 6.0 + 0.35 * k)
    return out


def bell(rng, rate):
    """The bell over the door: a small brass bell swung, struck by its clapper a few
    times as it swings, each ring long and bright."""
    modes = rng.uniform(2300, 2600) * np.array([1, 2.1, 3.4, 4.9])
    n = int(2.0 * rate)
    out = np.zeros(n)
    for k, at in enumerate(np.cumsum(rng.uniform(0.12, 0.22, 4))):
        ring = modal.modes(modes, [1.2, 0.7, 0.4, 0.25], [1, 0.5, 0.35, 0.2], rate, 1.2, rng)
        i = int(at * rate)
        m = min(ring.size, n - i)
        out[i:i + m] += 0.7 ** k * ring[:m]
    return out


def door(rng, rate):
    """The door opening to the street and swinging shut: the street's rumble let in
    for a few seconds, then the door's thud into its frame."""
    open_s = rng.uniform(2.5, 4.0)
    n = int((open_s + 1.0) * rate)
    t = np.arange(n) / rate
    street = noise(rng, n, rate, 60, 2500)
    street = signal.sosfilt(signal.butter(1, 400, fs=rate, output="sos"), street) * 3
    street *= np.clip(t / 0.6, 0, 1) * np.clip((open_s - t) / 0.4, 0, 1)
    thud = modal.strike(modal.modes([95, 210, 390, 700], [0.15, 0.1, 0.06, 0.04], [1, 0.6, 0.3, 0.2], rate, 0.3, rng),
                        rate, 0.006)
    out = 0.25 * street
    i = int(open_s * rate)
    out[i:i + thud.size] += 1.2 * thud[: n - i]
    return out


def render(loop, rng):
    rate = loop.rate
    scene = rooms.Scene(loop, ROOM, rng, LISTENER)
    for at in events.poisson(loop, rng, CUPS_PER_MIN / 60):
        scene.add(0.5 * cup_on_saucer(rng, rate), float(at), TABLES[int(rng.integers(len(TABLES)))])
    for at in events.poisson(loop, rng, STIRS_PER_MIN / 60):
        scene.add(0.35 * stirring(rng, rate), float(at), TABLES[int(rng.integers(len(TABLES)))])
    for at in events.spaced(loop, rng, loop.seconds / ESPRESSO_SHOTS * 0.8, loop.seconds / ESPRESSO_SHOTS * 1.2):
        scene.add(0.5 * espresso(rng, rate), float(at), COUNTER)
    for at in events.spaced(loop, rng, loop.seconds / DOORS * 0.6, loop.seconds / DOORS * 1.4):
        scene.add(0.25 * bell(rng, rate), float(at), (DOOR[0] + 0.2, DOOR[1], 2.4))
        scene.add(door(rng, rate), float(at), DOOR)
    things = scene.render()
    response, critical = crowd_space.reverberation(ROOM, rate, rng, LISTENER, (7.0, 5.5, 1.2))
    talk = babble.crowd(loop, rng, talkers=TALKERS, distance_m=(1.5, 7.0), room=response, critical_m=critical,
                        laughter=0.08, lulls=0.08)
    return things + TALK * talk

