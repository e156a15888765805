"""地铁站 subway-station: an underground platform, a train coming in, standing and leaving.

The hall is a long box of tiles and concrete, 120 m by 14 by 6, open to the tunnels at
both ends, ringing for two seconds and more. A train is first heard in the tunnel as a
rising rumble and the air it pushes ahead; it runs in along the platform at 50 km/h,
braking evenly to a stop in fifteen seconds, its wheels rolling, its traction motors'
whine falling with the speed, and over the last metres the brake blocks squeal on the
treads, a thin tone near 3 kHz that wavers and stops as the train does, the brakes'
air sighing out after. A two-note chime, and the doors slide open along the train,
each with its motor's whirr and a thump at the end; more footsteps as people step off
and on; a falling chime, the doors thump shut, and the train pulls away, its motors'
whine rising in pitch with the speed, and is gone into the far tunnel. On the far track
another train comes and goes, farther and fainter. All the while a crowd talks along
the platform, an escalator at the end hums and clacks its steps round, and the
ventilation breathes.
"""
import numpy as np
from scipy import signal

from designer.units import (babble, crowd_space, events, filters, machines, modal, modulation, moving, rail,
                            rooms, scatter)

SECONDS = 84
SEED = 21
QUALITY = 5

HALL = rooms.Room((120.0, 14.0, 6.0), walls={"tiles": 0.75, "open": 0.05, "glass": 0.2},
                  floor={"tiles": 0.6, "people": 0.1, "concrete": 0.3}, ceiling={"concrete": 0.8, "acoustic tile": 0.2})
LISTENER = (62.0, 4.0, 1.6)
NEAR_TRACK_Y, FAR_TRACK_Y = 8.5, 12.0
WHEEL_Z = 0.4
ESCALATOR_AT = (108.0, 2.0, 1.0)

CARS = rail.Consist(cars=5, car_m=20.0, bogie_centres_m=13.0, axle_m=2.2)
ENTRY_MPS = 14.0                  # 50 km/h at the tunnel mouth
STOP_FRONT_M = 112.0              # where the front stops, near the far end of the hall
APPROACH_S = 9.0                  # heard in the tunnel before it enters
DWELL_S = 24.0
MOTOR_HZ_PER_MPS = 62.0           # the traction motors' magnetic whine rises with the speed
SQUEAL_HZ = 3150.0                # the brake blocks' squeal on the treads
DOORS = 10
TALK = 0.12                       # the crowd's RMS against the hall's own sounds
STEPS = 0.05


def run(arrive_s, depart_s, seconds):
    """The train's speed (m/s) and how far its front has come (m, 0 at the hall's
    entrance) over `seconds`, sampled at 100 a second: in from the tunnel at a steady
    speed, braking evenly to its stop, standing, then pulling away."""
    t = np.arange(int(seconds * 100)) / 100
    braking = ENTRY_MPS ** 2 / (2 * STOP_FRONT_M)
    brake_s = ENTRY_MPS / braking
    speed = np.where(t < APPROACH_S, ENTRY_MPS, np.maximum(ENTRY_MPS - braking * (t - APPROACH_S), 0.0))
    speed = np.where(t > depart_s, np.minimum(1.1 * (t - depart_s), 16.0), speed)
    front = np.cumsum(speed) / 100 - ENTRY_MPS * APPROACH_S
    assert APPROACH_S + brake_s <= arrive_s + 0.5
    return t, speed, front


def tunnel_gain(x_m):
    """A source in the tunnel, beyond the hall's ends, heard through its mouth: less the
    deeper it is."""
    deep = np.maximum(-x_m, 0) + np.maximum(x_m - HALL.size_m[0], 0)
    return 1 / (1 + deep / 15)


def rolling(rng, rate, speed, seconds):
    """Wheels rolling on rail: a roar rising with the speed (about 30 dB per tenfold),
    its roughness the rail's, and the motors' whine at their pole-passing rate."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    v = np.interp(t, np.arange(speed.size) / 100, speed)
    roar = signal.sosfilt(signal.butter(2, [120, 2500], btype="bandpass", fs=rate, output="sos"),
                          rng.standard_normal(n))
    roar *= (v / ENTRY_MPS) ** 1.5
    whine_hz = MOTOR_HZ_PER_MPS * v
    phase = 2 * np.pi * np.cumsum(whine_hz) / rate
    motor = np.sin(phase) + 0.4 * np.sin(2 * phase + 1) + 0.25 * np.sin(3 * phase + 2)
    # The motors sound while they pull or brake electrically, fading out at a crawl.
    motor *= np.clip(v / 3, 0, 1) * 0.25 * (0.5 + v / ENTRY_MPS)
    return roar + motor


def squeal(rng, rate, speed):
    """The brake blocks squealing on the treads as the last speed goes: a thin tone,
    its pitch wavering by a percent, its level swelling and breaking as the friction
    catches, stopping when the wheels do. Returns the squeal and when it begins (s)."""
    crawl = np.flatnonzero((speed > 0.05) & (speed < 5.5))
    begin, end = crawl[0] / 100, (crawl[crawl < crawl[0] + 1500][-1] + 1) / 100
    n = int((end - begin) * rate)
    t = np.arange(n) / rate
    v = np.interp(begin + t, np.arange(speed.size) / 100, speed)
    pitch = SQUEAL_HZ * rng.uniform(0.98, 1.02) * (1 + 0.01 * np.sin(2 * np.pi * rng.uniform(4, 7) * t))
    phase = 2 * np.pi * np.cumsum(pitch) / rate
    catching = np.clip(np.sin(2 * np.pi * rng.uniform(0.7, 1.3) * t + rng.uniform(0, 6)) * 1.5 + 0.5, 0, 1)
    level = catching * np.clip((5.5 - v) / 2, 0, 1) * np.clip((end - begin - t) / 0.05, 0, 1)
    level = signal.sosfiltfilt(signal.butter(1, 30, fs=rate, output="sos"), level)
    return level * (np.sin(phase) + 0.3 * np.sin(2 * phase + 1)), begin


def hiss(rng, rate, seconds=0.9):
    """Air let out of a brake cylinder: a sigh of high noise."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    x = signal.sosfilt(signal.butter(2, [1800, 9000], btype="bandpass", fs=rate, output="sos"), rng.standard_normal(n))
    return x * (1 - np.exp(-t / 0.02)) * np.exp(-t / 0.3)


def chime(rate, notes_hz, gap_s=0.45):
    """A platform chime: struck bars, a few seconds each, notes `gap_s` apart."""
    n = int((gap_s * len(notes_hz) + 1.8) * rate)
    out = np.zeros(n)
    for k, hz in enumerate(notes_hz):
        bar = modal.modes(hz * np.array([1, 2.0, 3.0, 4.1]), [1.4, 0.8, 0.5, 0.3], [1, 0.3, 0.12, 0.05], rate, 1.8)
        at = int(k * gap_s * rate)
        out[at:at + bar.size] += bar[: n - at]
    return out


def door(rng, rate, opening):
    """One door leaf pair sliding: its motor's whirr over a second, and a thump as the
    leaves reach their stops (harder as they shut)."""
    n = int(1.6 * rate)
    t = np.arange(n) / rate
    travel = rng.uniform(0.9, 1.2)
    whirr = signal.sosfilt(signal.butter(2, [250, 1800], btype="bandpass", fs=rate, output="sos"),
                           rng.standard_normal(n)) * np.clip(np.sin(np.pi * t / travel), 0, 1) * (t < travel)
    hum = np.sin(2 * np.pi * rng.uniform(180, 240) * t) * (t < travel) * np.sin(np.pi * np.clip(t / travel, 0, 1))
    thump = modal.modes(rng.uniform(90, 140) * np.array([1, 2.2, 3.9, 6.1]), [0.12, 0.07, 0.04, 0.02],
                        [1, 0.6, 0.4, 0.25], rate, 0.3, rng)
    out = 0.3 * whirr + 0.1 * hum
    at = int(travel * rate)
    out[at:at + thump.size] += (1.6 if not opening else 0.8) * thump[: n - at]
    return out


def auxiliaries(rng, rate, seconds):
    """What a standing train runs: its cars' air-conditioning fans blowing and the
    auxiliary converters' whistle, steady, fading in and out at the ends."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    fans = signal.sosfilt(signal.butter(2, [90, 3000], btype="bandpass", fs=rate, output="sos"),
                          rng.standard_normal(n))
    fans = signal.sosfilt(signal.butter(1, 500, fs=rate, output="sos"), fans) * 3
    whistle = np.sin(2 * np.pi * rng.uniform(1900, 2300) * t) * 0.03
    fade = np.clip(t / 2, 0, 1) * np.clip((seconds - t) / 2, 0, 1)
    return (fans + whistle) * fade


def train(loop, rng, scene, at, track_y, direction, gain, sources=(0.2, 0.8), doors=DOORS):
    """One train's visit from `at`: in from the tunnel, standing at the platform with
    its doors, and away. `direction` +1 runs along the hall's length, −1 against it;
    `sources` are the places along the train (fractions of its length) heard rolling."""
    rate = loop.rate
    arrive = APPROACH_S + ENTRY_MPS / (ENTRY_MPS ** 2 / (2 * STOP_FRONT_M))
    depart = arrive + DWELL_S
    seconds = depart + 20.0
    t, speed, front = run(arrive, depart, seconds)
    length = HALL.size_m[0]

    def along_hall(x):
        return x if direction > 0 else length - x

    for share in sources:
        offset = share * CARS.length_m
        sound = rolling(rng, rate, speed, seconds)
        x_of = np.interp(np.arange(sound.size) / rate, t, front - offset)
        sound *= tunnel_gain(x_of)

        def path(time, offset=offset):
            x = float(np.clip(np.interp(time, t, front - offset), 0.5, length - 0.5))
            return (along_hall(x), track_y, WHEEL_Z)

        moving.along(scene, gain * sound, at, path, hop_s=1.5, grid_m=3.0)
        squealing, begins = squeal(rng, rate, speed)
        still = float(np.clip(STOP_FRONT_M - offset, 0.5, length - 0.5))
        scene.add(gain * 0.8 * squealing, at + begins, (along_hall(still), track_y, WHEEL_Z))
    # The air pushed ahead out of the tunnel mouth as the train comes.
    n = int(APPROACH_S * rate) + rate
    tt = np.arange(n) / rate
    push = signal.sosfilt(signal.butter(2, [40, 600], btype="bandpass", fs=rate, output="sos"), rng.standard_normal(n))
    push *= (tt / APPROACH_S) ** 2 * np.exp(-np.maximum(tt - APPROACH_S, 0) / 0.5)
    scene.add(gain * 0.6 * push, at, (along_hall(0.5), track_y, 2.5))
    # Standing: the brakes' air out, the chime, the doors, and the leaving chime.
    for share in (0.2, 0.6):
        scene.add(gain * 0.3 * hiss(rng, rate), at + arrive + rng.uniform(0.3, 1.0),
                  (along_hall(STOP_FRONT_M - share * CARS.length_m), track_y, WHEEL_Z))
    middle = (along_hall(STOP_FRONT_M - 0.5 * CARS.length_m), track_y, 2.4)
    scene.add(gain * 0.08 * auxiliaries(rng, rate, DWELL_S + 4.0), at + arrive - 2.0, middle)
    scene.add(gain * 0.6 * chime(rate, [784.0, 622.0]), at + arrive + 1.5, middle)
    scene.add(gain * 0.6 * chime(rate, [659.0, 523.0, 440.0]), at + depart - 5.0, middle)
    doors_x = STOP_FRONT_M - (np.arange(doors) + 0.5) / doors * CARS.length_m
    for x in doors_x:
        # Heard from its car's middle: the car's doors share their reflections.
        car = STOP_FRONT_M - (np.floor((STOP_FRONT_M - x) / CARS.car_m) + 0.5) * CARS.car_m
        place = (along_hall(car), track_y - 1.4, 1.2)
        scene.add(gain * 0.5 * door(rng, rate, True), at + arrive + 3.0 + rng.uniform(0, 0.25), place)
        scene.add(gain * 0.5 * door(rng, rate, False), at + depart - 2.5 + rng.uniform(0, 0.25), place)
    return arrive, depart


def escalator(loop, rng):
    """An escalator's drive: its motor's hum and gear whine, the chain's rumble, and each
    step's rollers clacking over the comb as it turns under, at 0.5 m/s on 0.4 m steps."""
    rate = loop.rate
    t = loop.times()
    mains = 2 * np.pi * machines.MAINS_HZ * t
    out = 0.05 * (np.sin(2 * mains) + 0.4 * np.sin(4 * mains + 1) + 0.2 * np.sin(6 * mains + 2))
    rumble = filters.butter(rng.standard_normal(loop.length), loop, "bandpass", [50, 400])
    out += 0.08 * rumble / np.std(rumble)
    steps = np.arange(0, loop.seconds, 0.4 / 0.5)
    starts = ((steps + rng.normal(0, 0.01, steps.size)) * rate).astype(int) % loop.length
    width = int(0.05 * rate)
    clacks = scatter.modal(rng.lognormal(0, 0.25, (steps.size, 3)), np.array([900.0, 1700.0, 2600.0]),
                           np.array([0.03, 0.02, 0.015]), width, rate)
    return out + 0.06 * scatter.lay(loop.length, starts, clacks)


def heels(loop, rng, rate_curve):
    """Footsteps along the platform, heard only as heels on the tiles, busier as a
    train lets people off: short knocks, dulled by distance. Mono: where they are is
    the hall's to say."""
    times = events.modulated(loop, rng, rate_curve)
    count = times.size
    width = int(0.02 * loop.rate)
    centre = rng.uniform(1200, 3500, count)[:, None]
    grains = scatter.shaped_noise(rng, count, width, loop.rate,
                                  lambda f: 1 / (1 + ((f + 1) / centre - centre / (f + 1)) ** 2 * 4))
    grains *= scatter.envelope(width, loop.rate, 0.0004, rng.uniform(0.002, 0.006, count))
    grains *= np.exp(rng.normal(0, 0.5, count))[:, None]
    return scatter.lay(loop.length, (times * loop.rate).astype(int), grains)


def render(loop, rng):
    scene = rooms.Scene(loop, HALL, rng, LISTENER)
    start = rng.uniform(0, loop.seconds)
    arrive, depart = train(loop, rng, scene, start, NEAR_TRACK_Y, +1, 1.0)
    train(loop, rng, scene, start + 52.0, FAR_TRACK_Y, -1, 0.45, sources=(0.5,), doors=5)
    scene.add(escalator(loop, rng), 0, ESCALATOR_AT)
    air = filters.butter(rng.standard_normal(loop.length), loop, "bandpass", [30, 800])
    scene.add(0.03 * air / np.std(air) * modulation.positive(
        modulation.stretch(modulation.wander(loop, rng, 0.02, 0.2, loop.length // 480), loop.length), 0.3),
        0, (60.0, 7.0, 5.5))
    # People's steps along the platform, busiest while the doors are open.
    t = np.arange(1000) / 1000 * loop.seconds
    since = (t - start - arrive) % loop.seconds
    busy = 1.5 + 6.0 * ((since > 3) & (since < depart - arrive))
    scene.add(STEPS * heels(loop, rng, busy), 0, (56.0, 5.5, 0.0))
    hall = scene.render()
    # And their talk, ringing in the same hall.
    response, critical = crowd_space.reverberation(HALL, loop.rate, rng, LISTENER, (50.0, 6.0, 1.6))
    talk = babble.crowd(loop, rng, talkers=10, distance_m=(3.0, 35.0), room=response, critical_m=critical,
                        laughter=0.04, lulls=0.15)
    return hall + TALK * talk
