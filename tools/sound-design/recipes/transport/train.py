"""火车 train: trains passing a listener who stands beside a double line in open country.

Two trains pass, one each way on its own track, each heard coming from far off, swelling
as it nears, roaring past and fading out the other side. As it passes, each wheel drops
over the rail joints: the "ta-tak" of a bogie's two axles, the next bogie's pair close
behind across the coupling, then a car's length of rumble, so the rhythm's period is the
car's length over the speed (26 m at 110 km/h: 0.85 s). The wheels roll with a roar that
comes from each bogie as it goes by; the ground carries a low rumble from the whole
train; the cars push air aside with a hiss that is loudest nearest and leave a gusty
wake behind the last car. The locomotive's traction gears whine and its blowers hum,
the whine gliding down as it passes (the Doppler shift, ±9 % at 110 km/h); the first
train's driver sounds the horn some 300 m off, its two reeds shifted up. Far away the
air and ground take the highs off first, so a train arrives and leaves as a dull rumble.
Between trains: a field's quiet air.
"""
from dataclasses import dataclass

import numpy as np

from designer.units import modulation, noise, rail, space

SECONDS = 90
SEED = 5
QUALITY = 4

SOUND_M_S = 343.0
STEP_HZ = 200          # the passes' geometry is worked out at this rate, then drawn out
RAIL_M = 25.0          # jointed track: a joint every rail's length
JOINT_PHASE_M = 3.0    # the joint nearest the listener, along the line
JOINTS_HEARD_M = 130   # joints further than this along the line are lost in the roar


@dataclass(frozen=True)
class Pass:
    consist: rail.Consist
    speed_m_s: float
    track_m: float       # how far the track runs from the listener
    heading: int         # +1 left to right, −1 right to left
    front_at_s: float    # when the front passes the listener
    level: float
    horn_s: tuple = ()   # when the driver sounds the horn (s before the front passes) and how long


PASSES = [
    Pass(rail.Consist(cars=11), 110 / 3.6, 12.0, +1, 22.0, 1.0, horn_s=(9.0, 1.6)),
    Pass(rail.Consist(cars=8), 85 / 3.6, 16.5, -1, 67.0, 0.85),
]

# What each part of the sound loses per metre of travel beyond the first (dB), air and
# the ground's grazing absorption together: the low rumble carries, the hiss does not.
RUMBLE_LOSS, ROLL_LOSS, AIR_LOSS = 0.004, 0.012, 0.03


def loss_db_per_m(hz):
    """Air and ground over grassland, rising with frequency."""
    return 0.002 + 0.012 * (np.asarray(hz) / 1000.0) ** 0.8


def sides(position_m, track_m):
    """Equal-power left and right gains for a source at `position_m` along the line."""
    angle = (position_m / np.hypot(position_m, track_m) + 1) * np.pi / 4
    return np.cos(angle), np.sin(angle)


def power(position_m, track_m, loss_db):
    """What a point source at `position_m` along the line delivers: spreading from a metre
    and the loss over the path."""
    r = np.hypot(position_m, track_m)
    return 10 ** (-loss_db * r / 10) / r ** 2


def heard(positions_m, track_m, loss_db):
    """Left and right power of many point sources (time × sources)."""
    p = power(positions_m, track_m, loss_db)
    left, right = sides(positions_m, track_m)
    return (p * left ** 2).sum(axis=-1), (p * right ** 2).sum(axis=-1)


def geometry(loop, one):
    """The pass on the loop's grid: seconds since the front passed (wrapped into the
    loop, so a pass near the seam continues across it) and the front's position."""
    t = np.arange(int(loop.seconds * STEP_HZ)) / STEP_HZ
    since = (t - one.front_at_s + loop.seconds / 2) % loop.seconds - loop.seconds / 2
    return since, one.heading * one.speed_m_s * since


def roars(loop, one):
    """Left and right amplitude curves (on the grid) of the pass's steady parts: the
    ground's rumble from the whole train, the rolling roar from its bogies, the air
    pushed aside along its length."""
    since, front = geometry(loop, one)
    along = np.arange(2.0, one.consist.length_m, 4.0)
    body = front[:, None] - one.heading * along[None, :]
    bogies = front[:, None] - one.heading * one.consist.axles()[None, :]
    # Rolling noise grows about as speed³ (30·log10 v), aerodynamic as v⁶, the
    # ground-borne rumble as v².
    fast = one.speed_m_s / 30.0
    curves = {
        "rumble": [p * fast ** 2 for p in heard(body, one.track_m, RUMBLE_LOSS)],
        "roll": [p * fast ** 3 for p in heard(bogies, one.track_m, ROLL_LOSS)],
        "air": [p * fast ** 6 for p in heard(body, one.track_m, AIR_LOSS)],
    }
    # The wake: turbulence the last car leaves, dying over a couple of seconds.
    tail = front - one.heading * one.consist.length_m
    after = since - one.consist.length_m / one.speed_m_s
    wake = np.where(after > 0, np.exp(-after / 1.8) * (1 - np.exp(-after / 0.15)), 0.0) * fast ** 4
    left, right = sides(tail + one.heading * 10.0, one.track_m)
    curves["wake"] = (wake * left ** 2 / one.track_m ** 2, wake * right ** 2 / one.track_m ** 2)
    return {name: [np.sqrt(p) * one.level for p in pair] for name, pair in curves.items()}


def locomotive(loop, rng, one, blowing):
    """The locomotive at the front: traction gears whining at their mesh frequency (it
    rises with speed) and their harmonic, heard with the Doppler shift of their motion,
    and the cooling blowers' rush (`blowing`, a noise over the loop). A stereo track."""
    since, front = geometry(loop, one)
    source = front - one.heading * 8.0
    r = np.hypot(source, one.track_m)
    # Receding speed: the tone is high while the locomotive comes, low as it goes.
    receding = one.heading * one.speed_m_s * source / r
    wheel_hz = one.speed_m_s / (np.pi * 0.92)
    mesh_hz = 4.2 * 19 * wheel_hz / (1 + receding / SOUND_M_S)
    left, right = sides(source, one.track_m)
    n = loop.length
    hz = modulation.stretch(mesh_hz, n)
    cycles = hz.sum() / loop.rate
    hz *= round(cycles) / cycles  # a whole number of cycles round the loop
    phase = 2 * np.pi * np.cumsum(hz) / loop.rate
    whine = np.zeros(n)
    for harmonic, amp in [(1, 1.0), (2, 0.35), (3, 0.12)]:
        fade = modulation.stretch(10 ** (-loss_db_per_m(harmonic * mesh_hz) * r / 20) / r, n)
        whine += amp * fade * np.sin(harmonic * phase + rng.uniform(0, 2 * np.pi))
    blower = blowing * modulation.stretch(10 ** (-loss_db_per_m(500) * r / 20) / r, n)
    mono = 0.45 * whine + 0.6 * blower
    out = one.level * np.stack([mono * modulation.stretch(left, n), mono * modulation.stretch(right, n)])
    if one.horn_s:
        # A horn is far louder than the train it warns of: heard from afar.
        loop.add(out, 25.0 * one.level * horn(loop, one, since, source, receding),
                 float(one.front_at_s - one.horn_s[0]))
    return out


HORN_HZ = (311.0, 370.0)   # the horn's two reeds


def horn(loop, one, since, source, receding):
    """The locomotive's horn, sounded as `one.horn_s` says: two reedy notes (rich in
    harmonics) heard Doppler-shifted up as it comes, fading in and out over a tenth of a
    second, dulled and weakened by the distance. Stereo."""
    before_s, length_s = one.horn_s
    u = np.arange(int(length_s * loop.rate)) / loop.rate
    at = u - before_s
    order = np.argsort(since)   # the grid's times, wrapped round the loop, in order
    shift = 1 / (1 + np.interp(at, since[order], receding[order]) / SOUND_M_S)
    where = np.interp(at, since[order], source[order])
    r = np.hypot(where, one.track_m)
    gate = np.clip(np.minimum(u, length_s - u) / 0.1, 0, 1)
    mono = np.zeros(u.size)
    for note in HORN_HZ:
        phase = 2 * np.pi * np.cumsum(note * shift) / loop.rate
        for k in range(1, 11):
            mono += k ** -1.2 * 10 ** (-loss_db_per_m(k * note) * r / 20) * np.sin(k * phase)
    mono *= gate / r
    left, right = sides(where, one.track_m)
    return np.stack([mono * left, mono * right])


def joints(loop, rng, one):
    """Every wheel over every joint within earshot, each joint with its own step (some
    are worn and knock hard), each knock heard from its joint: delayed by its distance,
    attenuated and dulled by it, placed by it."""
    out = loop.zeros(2)
    axles = one.consist.axles()
    near = int(JOINTS_HEARD_M // RAIL_M)
    reach = JOINT_PHASE_M + RAIL_M * np.arange(-near, near + 1)
    span = np.array([-loop.seconds / 2, loop.seconds / 2])
    times, which = rail.crossings(span, one.speed_m_s * span, axles, RAIL_M,
                                  one.heading * JOINT_PHASE_M)
    fast = one.speed_m_s / 30.0
    step = {j: rng.lognormal(0, 0.35) for j in range(reach.size)}
    for at, axle in zip(times, which):
        # Where the struck joint lies: the axle's own position at that moment.
        x = one.heading * one.speed_m_s * at - one.heading * axles[axle]
        j = int(np.argmin(np.abs(reach - x)))
        if abs(reach[j] - x) > 1.0:
            continue
        r = float(np.hypot(x, one.track_m))
        strength = one.level * fast * step[j] * rng.lognormal(0, 0.2) / r
        sound = rail.knock(rng, loop.rate, loss_db_per_m, r)
        loop.add(out, space.pan(strength * sound, x / r), float(one.front_at_s + at + r / SOUND_M_S))
    return out


def render(loop, rng):
    n = loop.length
    beds = {"rumble": noise.band(loop, rng, 25, 320, channels=2, slope_db_per_octave=-4),
            "roll": noise.coloured(loop, rng, -2, channels=2, low_hz=250, high_hz=4000),
            "air": noise.band(loop, rng, 1200, 12000, channels=2, slope_db_per_octave=-2),
            }
    # The air near the ground: stirred into the wake behind a train, barely moving
    # between trains.
    low_air = noise.coloured(loop, rng, -4.5, channels=2, low_hz=50, high_hz=2500)
    # The wake and the air pushed aside are turbulent: their level flutters.
    beds["wake"] = low_air * modulation.positive(modulation.wander(loop, rng, 0.5, 4.0), 0.5)
    beds["air"] *= modulation.positive(modulation.wander(loop, rng, 1.0, 6.0), 0.25)
    weights = {"rumble": 0.5, "roll": 0.6, "air": 0.15, "wake": 1.5}
    gains = {name: np.zeros((2, int(loop.seconds * STEP_HZ))) for name in beds}
    out = loop.zeros(2)
    # The blowers' rush: one noise, heard through each locomotive's passing in turn.
    blowing = noise.band(loop, rng, 150, 1200, slope_db_per_octave=-3)
    for one in PASSES:
        for name, pair in roars(loop, one).items():
            gains[name] += np.array(pair) ** 2
        out += locomotive(loop, rng, one, blowing)
        out += 6.0 * joints(loop, rng, one)
    for name, bed in beds.items():
        curve = np.sqrt(gains[name])
        out += weights[name] * np.stack([bed[c] * modulation.stretch(curve[c], n) for c in range(2)])
    # Between trains: a field's quiet moving air.
    field = low_air * modulation.positive(modulation.wander(loop, rng, 0.03, 0.3), 0.35)
    return out + 0.0006 * field
