"""火车车厢内 inside a train: a seat in a coach of a train running on jointed track.

The wheels' roll and the track come up through the floor as a low, steady rumble with
the car body's own booming resonances, changing a little with the track and the speed.
Over it, muffled by the floor and the suspension, the joints' rhythm: a dull "ta-tak"
as the near bogie's two axles cross each rail joint and a softer one as the far bogie's
follow, once every rail's length (25 m at about 105 km/h: 0.86 s), the neighbouring
cars' bogies fainter still through the gangways. A hard joint now and then sets
something rattling: the window in its frame, the luggage rack, a loose panel. The body
flexes and creaks (stick-slip in its joints), the air leaks past the windows with a
soft hiss. Now and then a two-note chime and an announcement, too far down the car and
muffled for a word to be understood.
"""
import numpy as np
from scipy import signal

from designer.units import announcer, babble, events, filters, friction, modal, modulation, noise, rail, scatter, space

SECONDS = 90
SEED = 3
QUALITY = 5

SPEED_KMH = 105.0
RAIL_M = 25.0
SEAT_M = 8.0            # how far behind the car's front the listener sits
STEP_HZ = 1000          # the speed and the distance run are worked out at this rate
ANNOUNCEMENTS_AT = (20.0, 64.0)
ANNOUNCER = babble.Talker(language="id", variant="f2", pitch=58, words_per_min=150, level=1.0, distance_m=8.0,
                          position=0.15, group=0)

# What knocks when a wheel crosses a joint, heard inside: the car body (low and dull),
# the bogie frame, and the wheel and rail, which the floor lets through least (Hz, s).
KNOCK_HZ = np.array([52.0, 118.0, 260.0, 430.0, 780.0, 1150.0])
KNOCK_DECAY_S = np.array([0.16, 0.09, 0.06, 0.12, 0.05, 0.1])
KNOCK_AMPS = np.array([0.6, 0.7, 0.45, 0.35, 0.25, 0.15])


def travelled(loop, rng):
    """Times and distance run on a grid over the loop (and one step past its end): the
    speed drifts by a couple of per cent with the line's gradients and the driver's
    hand, and the loop runs a whole number of rails, so the rhythm continues across the
    seam."""
    grid = np.arange(int(loop.seconds * STEP_HZ) + 1) / STEP_HZ
    drift = modulation.wander(loop, rng, 0.008, 0.05, int(loop.seconds * STEP_HZ))
    speed = SPEED_KMH / 3.6 * (1 + 0.02 * np.append(drift, drift[0]))
    run = np.concatenate([[0.0], np.cumsum((speed[1:] + speed[:-1]) / 2) / STEP_HZ])
    rails = round(run[-1] / RAIL_M)
    return grid, run * rails * RAIL_M / run[-1]


def floor(hz):
    """How much of a knock's mode the floor and the suspension pass: the lows."""
    return 1 / np.sqrt(1 + (np.asarray(hz) / 550.0) ** 3)


def wheels(loop, rng, grid, run):
    """Every wheel of this car and the neighbours' nearest bogies over every joint, as a
    stereo track before the floor: each wheel rings as its own (its modes a little off
    the others'), louder the nearer it runs under the seat, the left rail's wheels to
    the left and the right's to the right, the joints' steps each their own."""
    three = rail.Consist(cars=3).axles() - rail.Consist(cars=1).car_m
    axles = three[(three > -12) & (three < 38)]
    hits, which = rail.crossings(grid, run, axles, RAIL_M, phase_m=rng.uniform(0, RAIL_M))
    keep = hits < loop.seconds
    hits, which = hits[keep], which[keep]
    joint_step = rng.lognormal(0, 0.3, int(run[-1] / RAIL_M) + 2)
    joint_of = ((np.interp(hits, grid, run) - axles[which]) // RAIL_M).astype(int) % joint_step.size
    width = int(0.4 * loop.rate)
    # Through the springs a blow reaches the body over a couple of milliseconds.
    rise = 1 - np.exp(-np.arange(width) / (0.002 * loop.rate))
    starts, rows, sides = [], [], []
    for index, axle in enumerate(axles):
        # Under the seat the floor passes most; a bogie a car away comes through the gangway.
        near = 1 / np.hypot(axle - SEAT_M, 2.5) * (0.45 if axle < 0 or axle > 26 else 1.0)
        mine = which == index
        for side in (-1, 1):
            hz = KNOCK_HZ * rng.uniform(0.96, 1.04, KNOCK_HZ.size)
            blows = near * joint_step[joint_of[mine]] * rng.lognormal(0, 0.25, mine.sum())
            weights = blows[:, None] * KNOCK_AMPS[None, :] * rng.uniform(0.7, 1.3, (mine.sum(), KNOCK_HZ.size))
            # What the floor and the suspension let through of each mode.
            weights *= floor(hz)[None, :]
            rows.append(scatter.modal(weights, hz, KNOCK_DECAY_S, width, loop.rate) * rise)
            starts.append((hits[mine] * loop.rate).astype(int))
            sides.append(np.full(mine.sum(), 0.35 * side))
    out = scatter.lay_pair(loop.length, np.concatenate(starts), np.concatenate(rows), np.concatenate(sides))
    # The car jolts as the bogie under the seat crosses a joint: how hard, against the
    # typical joint.
    under = which == int(np.argmin(np.abs(axles - SEAT_M)))
    return out, hits[under], joint_step[joint_of[under]] / np.median(joint_step)


def rattle(rng, rate, modes_hz, decay_s):
    """A loose thing jolted: a few light knocks against its frame over a tenth of a
    second, each ringing its modes briefly."""
    out = np.zeros(int(0.2 * rate))
    at = 0.0
    for k in range(int(rng.integers(3, 8))):
        ring = modal.strike(modal.modes(np.asarray(modes_hz) * rng.uniform(0.98, 1.02), decay_s, [1.0, 0.6, 0.35],
                                        rate, decay_s, rng), rate, 0.0003)
        start = int(at * rate)
        if start + ring.size > out.size:
            break
        out[start:start + ring.size] += ring * np.exp(-k / 2.5) * rng.uniform(0.5, 1.0)
        at += rng.uniform(0.012, 0.03)
    return out


# The loose things of the coach: their modes (Hz), ring (s), side, and how hard a jolt
# must be to set them going (against the typical joint's).
RATTLERS = [
    ([2350.0, 3900.0, 5600.0], 0.012, -0.8, 1.1),    # the window pane in its frame
    ([1450.0, 3150.0, 4700.0], 0.03, 0.55, 1.25),   # the luggage rack's rails
    ([880.0, 1900.0, 3300.0], 0.02, 0.2, 1.4),     # a loose wall panel
]


def render(loop, rng):
    grid, run = travelled(loop, rng)
    # The floor and the suspension pass the knocks' lows and little of the rest.
    knocks, jolts, hardness = wheels(loop, rng, grid, run)

    # The rumble: rolling noise and the track through the floor, mostly below 300 Hz,
    # with the body's booming modes, shared by both ears low and apart higher up.
    low = noise.coloured(loop, rng, -4, low_hz=22, high_hz=260)
    for hz, q, gain in [(48, 3.0, 7.0), (97, 4.0, 5.0), (165, 3.0, 3.0)]:
        low = filters.circular_sos(low, filters.peaking(hz, q, gain, loop.rate))
    # Above it, falling steeply, the rolling roar and the air leaking past the windows
    # and the ventilation's hiss, faint and steady.
    upper = noise.spectral(loop, rng, lambda f: noise.smooth_band(f, 180, 5000) * (np.maximum(f, 1) / 180) ** -1.3
                           + 0.02 * noise.smooth_band(f, 800, 9000) * (np.maximum(f, 1) / 800) ** -0.5, channels=2)
    track = modulation.positive(modulation.wander(loop, rng, 0.02, 0.25), 0.09)
    rumble = track * (low / np.std(low) + 0.2 * upper)

    out = rumble + 16.0 * knocks

    # Hard joints set loose things rattling.
    for hz, decay, side, threshold in RATTLERS:
        for at, hard in zip(jolts, hardness):
            if hard > threshold and rng.uniform() < 0.7:
                loop.add(out, space.pan(0.2 * hard * rattle(rng, loop.rate, hz, decay), side),
                         float(at + rng.uniform(0.0, 0.01)))

    # The body flexing as it sways: creaks in its joints, some short, some drawn out.
    sway = modulation.positive(modulation.wander(loop, rng, 0.03, 0.2), 0.8)
    for at in events.modulated(loop, rng, 0.25 * sway / sway.mean()):
        sound = friction.creak(rng, loop.rate, rng.uniform(0.12, 0.7), rng.uniform(250, 600) * np.array([1, 1.4]),
                               rng.uniform(1100, 2400) * np.array([1, 2.1, 3.3]), 0.01)
        loop.add(out, space.pan(1.2 * rng.uniform(0.4, 1.0) * sound, rng.uniform(-0.9, 0.9)), float(at))

    # The announcements, from loudspeakers down the car: their narrow band, the coach's
    # soft furnishings and the rumble over them.
    coach = space.room_response(loop.rate, rng, 0.45, bright_rt60_s=0.2, predelay_s=0.012, early=10,
                                early_span_s=0.03)
    far = signal.butter(3, 1800, fs=loop.rate, output="sos")
    for at in ANNOUNCEMENTS_AT:
        speech = signal.sosfilt(far, announcer.announcement(rng, loop.rate, ANNOUNCER, chime_level=1.0))
        heard = np.stack([signal.fftconvolve(speech, coach[c]) for c in range(2)])
        heard[:, : speech.size] += 0.5 * space.pan(speech, ANNOUNCER.position)
        loop.add(out, 0.16 * heard, float(at))
    return out
