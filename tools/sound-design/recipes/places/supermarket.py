"""超市 supermarket: a big supermarket on a weekday, heard from an aisle near the tills.

Shoppers push their trolleys down the aisles: the casters rumbling and clacking over
the floor's tile joints, the wire basket rattling with every jolt, louder as they pass
and going off down the aisle. At the checkouts the scanners beep as each item crosses
them, a cashier's run of beeps a second or two apart, a pause as the next customer
unloads, the till's drawer now and then. Along the wall the open chillers hum: their
compressors at twice the mains, their fans' whirr and blade tone. Now and then the PA
chimes its three notes. Shoppers talk here and there, few and far. The hall is large,
its goods on high shelves soaking up much of the sound, ringing for about a second.
"""
import numpy as np
from scipy import signal

from designer.units import babble, crowd_space, events, filters, machines, modal, modulation, moving, rooms, scatter

SECONDS = 84
SEED = 23
QUALITY = 5

HALL = rooms.Room((50.0, 34.0, 5.0), walls={"plaster": 0.3, "books": 0.6, "glass": 0.1},
                  floor="tiles", ceiling={"concrete": 0.5, "acoustic tile": 0.5})
LISTENER = (20.0, 8.0, 1.6)
CHECKOUTS = [(10.0, 2.0, 1.0), (15.0, 2.0, 1.0), (25.0, 2.0, 1.0)]
CHILLERS = [(10.0, 33.0, 1.2), (35.0, 33.0, 1.2)]   # two runs of open chillers along the back wall
PA_AT = (25.0, 17.0, 4.8)

TROLLEY_TRIPS = 6
TROLLEY_MPS = (0.8, 1.3)
TILE_M = 0.6                    # floor tiles, their joints clacked by the casters
SCANS_PER_MIN = 40              # all the tills together
SCANNER_HZ = 3200.0
TALKERS = 8
TALK = 0.05
CHILL = 0.03


def bandnoise(rng, n, rate, low, high):
    return signal.sosfilt(signal.butter(2, [low, high], btype="bandpass", fs=rate, output="sos"),
                          rng.standard_normal(n))


def trolley(rng, rate, seconds, speed_mps):
    """A trolley pushed along: its four casters rolling (a low rumble), clacking over
    each tile joint front wheels then back, and the wire basket and what is in it
    rattling at each jolt, a cloud of small metal knocks."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    wobble = 1 + 0.1 * np.sin(2 * np.pi * rng.uniform(0.2, 0.5) * t + rng.uniform(0, 6))
    travelled = np.cumsum(speed_mps * wobble) / rate
    rumble = bandnoise(rng, n, rate, 60, 900) * 0.3
    out = rumble * np.clip(t / 0.5, 0, 1) * np.clip((seconds - t) / 0.5, 0, 1)
    wheelbase = 0.7
    joints = []
    for offset in (0.0, wheelbase):
        crossed = np.floor((travelled - offset) / TILE_M)
        joints += list(np.flatnonzero(np.diff(crossed) > 0))
    joints = np.array(sorted(joints), dtype=int)
    clack = modal.strike(modal.modes(rng.uniform(250, 450) * np.array([1, 2.3, 4.1]), [0.04, 0.03, 0.02],
                                     [1, 0.5, 0.3], rate, 0.06, rng), rate, 0.002)
    clacks = np.zeros(n)
    np.add.at(clacks, joints, rng.lognormal(0, 0.3, joints.size))
    out += 0.5 * signal.fftconvolve(clacks, clack)[:n]
    # The basket shakes at each jolt: a burst of small knocks of wire on wire and the
    # tins in it, each exciting the basket's own modes in its own way.
    count = rng.integers(4, 12, joints.size)
    starts = np.repeat(joints, count) + (rng.exponential(0.02, count.sum()) * rate).astype(int)
    basket_hz = rng.uniform(1500, 5000, 8)
    width = int(0.04 * rate)
    knocks = scatter.modal(rng.uniform(0, 1, (starts.size, basket_hz.size)) ** 2, basket_hz,
                           rng.uniform(0.008, 0.02, basket_hz.size), width, rate)
    knocks *= rng.uniform(0.05, 0.25, starts.size)[:, None]
    out += scatter.lay(n + width, starts, knocks)[:n]
    return out


def aisle_trip(rng):
    """Where a trolley goes: along an aisle (x) at its own y, in one direction or the
    other, starting and ending somewhere along it."""
    y = rng.choice([6.0, 10.0, 14.0, 18.0, 22.0])
    start, end = (rng.uniform(2, 15), rng.uniform(30, 48)) if rng.uniform() < 0.5 else \
        (rng.uniform(30, 48), rng.uniform(2, 15))
    return y, start, end


def beep(rate, pitch_hz):
    """A scanner's beep: a piezo sounder's square-ish tone for a tenth of a second."""
    n = int(0.11 * rate)
    t = np.arange(n) / rate
    tone = np.sin(2 * np.pi * pitch_hz * t) + 0.2 * np.sin(2 * np.pi * 3 * pitch_hz * t)
    return tone * np.clip(t / 0.003, 0, 1) * np.clip((0.1 - t) / 0.003, 0, 1)


def till(loop, rng, lane_pitch):
    """One checkout round the loop: a customer's items scanned one by one (a beep each,
    one to three seconds apart), the till's drawer, and a pause for the next."""
    rate = loop.rate
    out = loop.zeros()
    at = rng.uniform(0, loop.seconds)
    end = at + loop.seconds - 3
    per_item = 60 / (SCANS_PER_MIN / len(CHECKOUTS)) * 0.6
    while at < end:
        for _ in range(int(rng.integers(5, 25))):
            loop.add(out, beep(rate, lane_pitch), float(at % loop.seconds))
            at += rng.gamma(4.0, per_item / 4)
            if at > end:
                break
        drawer = modal.strike(modal.modes([180, 520, 1300], [0.08, 0.05, 0.03], [1, 0.5, 0.3], rate, 0.2, rng),
                              rate, 0.004)
        loop.add(out, 3.0 * drawer, float((at + 2.0) % loop.seconds))
        at += rng.uniform(6, 12)
    return out


def chiller(loop, rng):
    """An open chiller: its compressor humming at twice the mains and its harmonics,
    its evaporator fans' whirr with their blade tone (five blades at 1400 rpm)."""
    t = loop.times()
    mains = 2 * np.pi * machines.MAINS_HZ * t
    # Several compressors on one mains: the same partials, each run's own phases and a
    # slow swell of the load.
    swell = modulation.positive(modulation.stretch(modulation.wander(loop, rng, 0.02, 0.2, loop.length // 480),
                                                   loop.length), 0.15)
    hum = swell * sum(a * np.sin(k * mains + rng.uniform(0, 2 * np.pi)) for k, a in [(2, 1.0), (4, 0.4), (6, 0.25),
                                                                                      (8, 0.1)])
    fan = filters.butter(rng.standard_normal(loop.length), loop, "bandpass", [100, 3000])
    fan = fan / np.std(fan)
    blade = np.sin(2 * np.pi * round(5 * 1400 / 60 * loop.seconds) / loop.seconds * t)
    return 0.5 * hum + 0.4 * fan + 0.1 * blade


def pa_chime(rate):
    """The PA's attention chime: three struck-bar notes rising through a major chord,
    through a ceiling loudspeaker's band."""
    n = int(3.5 * rate)
    out = np.zeros(n)
    for k, hz in enumerate([523.3, 659.3, 784.0]):
        bar = modal.modes(hz * np.array([1, 3.9, 8.6]), [1.5, 0.5, 0.2], [1, 0.15, 0.05], rate, 2.5)
        at = int(k * 0.5 * rate)
        out[at:at + bar.size] += bar[: n - at]
    return signal.sosfilt(signal.butter(2, [250, 7000], btype="bandpass", fs=rate, output="sos"), out)


def render(loop, rng):
    rate = loop.rate
    scene = rooms.Scene(loop, HALL, rng, LISTENER)
    for at in events.spaced(loop, rng, loop.seconds / TROLLEY_TRIPS * 0.5, loop.seconds / TROLLEY_TRIPS * 1.5):
        y, start, end = aisle_trip(rng)
        speed = rng.uniform(*TROLLEY_MPS)
        seconds = abs(end - start) / speed

        def path(t, y=y, start=start, end=end, seconds=seconds):
            return (start + (end - start) * np.clip(t / seconds, 0, 1), y, 0.3)

        moving.along(scene, 0.5 * trolley(rng, rate, seconds, speed), float(at), path, hop_s=1.5, grid_m=3.0)
    for place in CHECKOUTS:
        scene.add(0.05 * till(loop, rng, SCANNER_HZ * rng.uniform(0.995, 1.005)), 0, place)
    for place in CHILLERS:
        scene.add(CHILL * chiller(loop, rng), 0, place)
    scene.add(0.15 * pa_chime(rate), rng.uniform(0, loop.seconds), PA_AT)
    things = scene.render()
    response, critical = crowd_space.reverberation(HALL, rate, rng, LISTENER, (30.0, 15.0, 1.6))
    talk = babble.crowd(loop, rng, talkers=TALKERS, distance_m=(4.0, 25.0), room=response, critical_m=critical,
                        laughter=0.03, lulls=0.25)
    return things + TALK * talk
