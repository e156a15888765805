"""洗衣房 laundry-room: a tiled laundry room with a row of machines, heard from the door.

Three washers and two dryers along the far wall. One washer is washing: its drum turns
at 50 rpm for ten seconds or so, rests while the motor reverses and turns back, and
each of its three lifters carries the wet wash up and lets it fall with a slosh and a
thump through the cabinet (below 60 rpm a drum this size cannot hold its load against
the wall, so the load tumbles). Another is spinning at 1000 rpm: the load pinned to the
drum, the air whirling round it, the motor's commutator whining near 5 kHz, the
cabinet shaking and rattling once a turn with the load's imbalance and the drain pump
humming. The third washes, then part-way round the loop winds up into a spin, its
whine rising through the octaves and its cabinet shaking harder, and coasts down again.
The dryers turn at 50 rpm with their blowers roaring steadily, clothes falling soft
inside and a zip clinking on the steel once a turn. Finished dryers' buzzers (an
armature slapping a plate at twice the mains) sound now and then, and a washer beeps
the end of its programme. Someone walks in on the tiles, opens a washer's door, pulls
the wash out into a basket, shuts the door and goes. The room is tiled wall to floor,
its reverberation about a second and a quarter.
"""
import numpy as np
from scipy import signal

from designer.loop import Loop
from designer.units import drums, filters, footsteps, machines, modal, modulation, rooms

SECONDS = 75
SEED = 11
QUALITY = 5

ROOM = rooms.Room((8.0, 5.0, 2.7), walls={"tiles": 0.6, "wood panel": 0.3, "glass": 0.1}, floor="tiles",
                  ceiling={"plaster": 0.7, "acoustic tile": 0.3})
LISTENER = (1.2, 2.4, 1.6)
# The row of machines along the far wall, left to right as heard from the door.
WASHING_AT = (6.8, 4.2, 0.5)
SPINNING_AT = (6.8, 3.2, 0.5)
WINDING_UP_AT = (6.8, 2.3, 0.5)
DRYERS_AT = [(6.8, 1.3, 1.3), (6.8, 0.6, 0.9)]
FINISHED_DRYERS_AT = [(5.0, 0.4, 1.0), (4.2, 0.4, 1.0)]
DOOR_AT = (0.6, 1.0, 1.0)

WASH_TURNS_PER_S = 50 / 60
SPIN_TURNS_PER_S = 1000 / 60
MOTOR_PER_DRUM = 12            # belt ratio from motor to drum
COMMUTATOR_BARS = 24           # the motor's whine: bars passing the brushes
LIFTERS = 3
HOLDING_TURNS_PER_S = 1.0      # above this the load is pinned to the drum (a 0.25 m radius)


def slow(loop, rng, low_hz, high_hz):
    return modulation.stretch(modulation.wander(loop, rng, low_hz, high_hz, loop.length // 48), loop.length)


def rush(loop, rng, low_hz, high_hz, falling_from_hz=None):
    """A noise of unit RMS between two frequencies, falling by 6 dB an octave above
    `falling_from_hz` (turbulence gives most of its energy low), filtered round the loop."""
    x = filters.butter(rng.standard_normal(loop.length), loop, "bandpass", [low_hz, high_hz], order=2)
    if falling_from_hz:
        x = filters.butter(x, loop, "lowpass", falling_from_hz, order=1)
    return x / np.sqrt(np.mean(x * x))


def band(x, rate, low, high, order=2):
    return signal.sosfilt(signal.butter(order, [low, high], btype="bandpass", fs=rate, output="sos"), x)


def slosh(rng, rate, strength):
    """The wet wash falling from a lifter into the water: a splash of broadband noise
    over a tenth of a second or two, and the drum's thump through the cabinet."""
    n = int(0.45 * rate)
    t = np.arange(n) / rate
    decay = rng.uniform(0.06, 0.12)
    water = band(rng.standard_normal(n), rate, 180, rng.uniform(1500, 3000)) * (1 - np.exp(-t / 0.012)) * np.exp(-t / decay)
    spray = band(rng.standard_normal(n), rate, 2000, 7000) * np.exp(-t / 0.03) * 0.25
    thump = modal.modes(rng.uniform(55, 85) * np.array([1, 1.7, 2.9]), [0.18, 0.1, 0.05],
                        [1, 0.5, 0.25], rate, 0.45, rng)[:n] * soft(t, 0.02)
    return strength * (water + spray + 1.6 * thump)


def soft(t, contact_s):
    """The onset of something soft landing: its force builds over the contact."""
    return np.sin(0.5 * np.pi * np.clip(t / contact_s, 0, 1)) ** 2


def washer(loop, rng, speed):
    """One washer driven by its drum's speed curve (turns per second): the water and
    the falling load while it tumbles, and as it speeds up, the air, the motor's whine,
    the cabinet's shaking and rattling, and the drain pump once it spins."""
    n, rate = loop.length, loop.rate
    turned = drums.turns(loop, speed)
    speed = np.gradient(turned) * rate
    tumbling = np.clip((HOLDING_TURNS_PER_S - speed) / 0.2, 0, 1) * np.clip(speed / 0.3, 0, 1)
    spin = np.clip(speed / SPIN_TURNS_PER_S, 0, 1)
    out = np.zeros(n)
    # Each lifter lets the load go near the top of the turn, not quite at one place.
    for at in drums.crossings(loop, turned, LIFTERS, rng.uniform(0, 1 / LIFTERS)):
        weight = tumbling[int(at * rate)]
        if weight > 0.3 and rng.uniform() < 0.9:
            loop.add(out, slosh(rng, rate, weight * rng.lognormal(0, 0.3)), float(at + rng.normal(0, 0.03)))
    # The water swirling as the drum turns, rising and falling with each lifter.
    if tumbling.any():
        swirl = rush(loop, rng, 150, 6000, 600)
        out += 0.25 * swirl * tumbling * (0.6 + 0.4 * np.cos(2 * np.pi * LIFTERS * turned))
    # The air dragged round by the drum and the pinned load, a little uneven each turn.
    if spin.max() < 0.05:
        return out
    air = rush(loop, rng, 150, 12000, 900)
    out += 0.3 * air * spin ** 2 * (1 + 0.25 * np.cos(2 * np.pi * turned))
    # The motor: its turning and, sharper, its commutator's whine, rising with the speed.
    motor = 2 * np.pi * MOTOR_PER_DRUM * turned
    out += (0.03 + 0.15 * spin) * np.clip(speed / 0.3, 0, 1) * (np.sin(motor) + 0.5 * np.sin(2 * motor + 1))
    out += 0.1 * spin ** 1.5 * (np.sin(COMMUTATOR_BARS * motor) + 0.3 * np.sin(2 * COMMUTATOR_BARS * motor + 2))
    # The load's imbalance shakes the cabinet once a turn: a low rumble pulsing at the
    # drum's rate, and the side panel rattling against the frame where the pull peaks.
    shake = spin ** 2 * modulation.positive(slow(loop, rng, 0.02, 0.2), 0.3)
    rumble = rush(loop, rng, 35, 300)
    out += 0.4 * rumble * shake * (0.5 + 0.5 * np.cos(2 * np.pi * turned)) ** 2
    knocks = np.zeros(n)
    for at in drums.crossings(loop, turned, 1, rng.uniform(0, 1)):
        knocks[int(at * rate)] += shake[int(at * rate)] * rng.lognormal(0, 0.3)
    panel = modal.modes(rng.uniform(280, 420) * np.array([1, 2.3, 3.7, 5.1]), [0.03, 0.02, 0.015, 0.01],
                        [1, 0.6, 0.4, 0.3], rate, 0.04, rng)
    out += 0.35 * np.fft.irfft(np.fft.rfft(knocks) * np.fft.rfft(panel, n), n)
    # The drain pump, a small synchronous motor, hums while the water is spun out.
    pump = machines.hum(loop, rng, {1: 1.0, 2: 0.6, 3: 0.3})
    out += 0.08 * pump * np.clip((speed - 3) / 3, 0, 1)
    return out


def wind_up(loop, rng):
    """A wash that, part-way round, spins: up over twenty seconds to 800 rpm, held,
    then coasting down, and washing again after."""
    speed = drums.programme(loop, rng, WASH_TURNS_PER_S * 0.95, (8, 14), (2.5, 4))
    t = loop.times()
    start = rng.uniform(0, loop.seconds)
    since = (t - start) % loop.seconds
    up, hold, down = 20.0, 14.0, 18.0
    profile = np.where(since < up, (since / up) ** 1.5,
                       np.where(since < up + hold, 1.0,
                                np.where(since < up + hold + down, 1 - (since - up - hold) / down, 0.0)))
    spinning = 800 / 60 * np.clip(profile, 0, 1)
    # The wash stops as the spin begins and takes up again a moment after it has ended.
    washing = np.where(since < 2, 1.0, np.clip((since - up - hold - down) / 1.5, 0, 1))
    return np.maximum(spinning, speed * washing)


def dryer(loop, rng):
    """A tumble dryer: its drum turning steadily, the clothes lifted and falling soft,
    a zip clinking against the steel most turns, the blower's roar and the motor's hum."""
    n, rate = loop.length, loop.rate
    speed = rng.uniform(0.78, 0.88) * (1 + 0.01 * slow(loop, rng, 0.02, 0.1))
    turned = drums.turns(loop, speed)
    out = np.zeros(n)
    for at in drums.crossings(loop, turned, LIFTERS, rng.uniform(0, 1)):
        if rng.uniform() < 0.8:
            m = int(0.25 * rate)
            thud = modal.modes(rng.uniform(70, 130) * np.array([1, 1.8, 3.1]), [0.08, 0.05, 0.03],
                               [1, 0.4, 0.2], rate, 0.25, rng)[:m] * soft(np.arange(m) / rate, 0.015)
            cloth = band(rng.standard_normal(m), rate, 300, 3000) * np.exp(-np.arange(m) / rate / 0.05) * 0.15
            loop.add(out, rng.lognormal(0, 0.35) * (thud + cloth), float(at + rng.normal(0, 0.05)))
    zip_place = rng.uniform(0, 1)
    zip_modes = rng.uniform(2200, 3200) * np.array([1, 1.47, 2.31, 3.2])
    for at in drums.crossings(loop, turned, 1, zip_place):
        if rng.uniform() < 0.7:
            clink = modal.modes(zip_modes * rng.uniform(0.97, 1.03), [0.06, 0.04, 0.03, 0.02],
                                [1, 0.7, 0.5, 0.3], rate, 0.08, rng)
            loop.add(out, 0.5 * rng.lognormal(0, 0.4) * clink, float(at + rng.normal(0, 0.02)))
    blower = rush(loop, rng, 50, 8000, 400)
    out += 0.15 * blower * modulation.positive(slow(loop, rng, 0.05, 0.3), 0.05)
    t = loop.times()
    out += 0.06 * (np.sin(4 * np.pi * machines.MAINS_HZ * t) + 0.4 * np.sin(8 * np.pi * machines.MAINS_HZ * t + 1))
    # The drum rolling on its support wheels, a low grumble once a turn.
    roll = rush(loop, rng, 40, 250)
    out += 0.15 * roll * (1 + 0.5 * np.cos(2 * np.pi * turned))
    return out


def buzzer(rng, rate, seconds, plate_hz):
    """An end-of-cycle buzzer: an armature slapping a plate at twice the mains, so a
    100 Hz buzz rich in the modes of its plate (the lowest at `plate_hz`), switched on
    for `seconds`."""
    n = int((seconds + 0.1) * rate)
    t = np.arange(n) / rate
    # The armature never strikes quite alike twice: its timing and force wander a little.
    slaps = np.zeros(n)
    times = np.arange(0, seconds, 1 / (2 * machines.MAINS_HZ))
    times = times + rng.normal(0, 0.00005, times.size)
    slaps[np.clip((times * rate).astype(int), 0, n - 1)] = rng.lognormal(0, 0.15, times.size)
    plate = modal.modes(np.array([plate_hz, *(np.array([1480, 2350, 3600, 5200]) * rng.uniform(0.95, 1.05))]), [0.03, 0.025, 0.02, 0.015, 0.01],
                        [1, 0.8, 0.6, 0.4, 0.2], rate, 0.05, rng)
    gate = np.clip(t / 0.01, 0, 1) * np.clip((seconds - t) / 0.01, 0, 1)
    return signal.fftconvolve(slaps, plate)[:n] * np.maximum(gate, 0)


def beeps(rng, rate):
    """A washer's electronic end-of-programme signal: three short piezo beeps."""
    pitch = rng.uniform(2600, 3100)
    n = int(1.6 * rate)
    t = np.arange(n) / rate
    on = ((t % 0.5) < 0.28) & (t < 1.5)
    gate = signal.sosfiltfilt(signal.butter(1, 200, fs=rate, output="sos"), on.astype(float))
    tone = np.sign(np.sin(2 * np.pi * pitch * t)) * 0.7 + 0.3 * np.sin(2 * np.pi * pitch * t)
    return band(tone, rate, pitch * 0.7, min(pitch * 4, 20000)) * gate


TILE_FLOOR = footsteps.Surface(
    grains=(footsteps.Grains(per_step=18, hz=(1200, 6000), cycles=(1.0, 2.0), tail=2.0, load=1.0, gain=1.2),
            footsteps.Grains(per_step=25, hz=(3000, 11000), cycles=(1.0, 2.0), tail=2.5, load=0.3, shear=1.0,
                             gain=0.3)),
    thud_hz=130, thud=0.3, thud_decay_s=0.03, seconds=0.7)


def visit(loop, rng, scene, at):
    """Someone walks in to a machine, opens its door, takes the wash out into a basket,
    shuts the door and walks out."""
    rate = loop.rate
    # Seven steps in, and after a while the same seven out, each walk rendered on its own.
    for start, place in [(at, (4.0, 2.8, 0.0)), (at + 12.8, (3.0, 2.0, 0.0))]:
        clock, foot, steps = 0.05, 1, []
        for k in range(7):
            steps.append(footsteps.Step(at=clock, foot=foot, force=float(rng.lognormal(0, 0.1)),
                                        toe_s=0.1, push_s=0.52, rise_s=0.018))
            clock += rng.uniform(0.5, 0.58)
            foot = -foot
        walking = footsteps.walk(Loop(clock + 1.0), rng, steps, TILE_FLOOR).sum(axis=0)
        scene.add(0.5 * walking, float(start), place)
    arrive = at + 3.9
    # The porthole's latch, then its hinge swinging; the same door shut with a clunk.
    latch = modal.modes([1900, 3100, 4700], [0.02, 0.015, 0.01], [1, 0.6, 0.3], rate, 0.03, rng)
    clunk = modal.strike(modal.modes([140, 310, 560, 980], [0.12, 0.08, 0.05, 0.03], [1, 0.7, 0.4, 0.2],
                                     rate, 0.2, rng), rate, 0.004)
    scene.add(0.6 * latch, arrive + 0.6, WASHING_AT)
    # The wash pulled out: cloth rustling in handfuls into a plastic basket.
    for k in range(5):
        m = int(0.6 * rate)
        tt = np.arange(m) / rate
        rustle = band(rng.standard_normal(m), rate, 400, 6000) * np.sin(np.pi * tt / 0.6) ** 2
        scene.add(0.08 * rustle, arrive + 1.5 + 1.2 * k + rng.uniform(0, 0.3), WASHING_AT)
    scene.add(2.0 * clunk, arrive + 8.0, WASHING_AT)


def render(loop, rng):
    scene = rooms.Scene(loop, ROOM, rng, LISTENER)
    washing = drums.programme(loop, rng, WASH_TURNS_PER_S, (9, 14), (2.5, 4))
    scene.add(1.0 * washer(loop, rng, washing), 0, WASHING_AT)
    spinning = SPIN_TURNS_PER_S * (1 + 0.01 * slow(loop, rng, 0.02, 0.1))
    scene.add(0.8 * washer(loop, rng, spinning), 0, SPINNING_AT)
    scene.add(1.0 * washer(loop, rng, wind_up(loop, rng)), 0, WINDING_UP_AT)
    for place in DRYERS_AT:
        scene.add(0.9 * dryer(loop, rng), 0, place)
    # Two finished dryers' buzzers, each its own plate.
    for at, seconds, plate_hz, place in zip(np.sort(rng.uniform(0, loop.seconds, 2)), (1.2, 2.0), (720, 600),
                                            FINISHED_DRYERS_AT):
        scene.add(2.5 * buzzer(rng, loop.rate, seconds, plate_hz), float(at), place)
    scene.add(0.2 * beeps(rng, loop.rate), rng.uniform(0, loop.seconds), WINDING_UP_AT)
    visit(loop, rng, scene, rng.uniform(0, loop.seconds))
    return scene.render()
