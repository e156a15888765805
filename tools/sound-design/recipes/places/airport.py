"""机场 airport: a terminal's departure hall, heard from a seat by the concourse.

The hall is vast, 140 m by 60 and 18 high, glass and stone, and everything in it rings
for three seconds and more, blurring into one wide murmur: travellers talking in twos
and threes all over the floor, none of them clear. People stream past with rolling
cases, the hard little wheels roaring on the stone floor and clacking over each joint
between its slabs, their owners' heels beside; more steps cross farther off. Now and
then the PA chimes four notes and a voice reads an announcement from loudspeakers hung
all down the hall, each a little later than the nearer one, a level formal voice in
the middle band that nobody could make out from here. Outside, beyond the glass, an
airliner's engines swell and fade as it takes off. The air handling's low rush under
it all.
"""
import numpy as np
from scipy import signal

from designer.loop import Loop
from designer.units import announcements, babble, crowd_space, events, filters, footsteps, modal, moving, rooms, \
    scatter, space

SECONDS = 84
SEED = 13
QUALITY = 5

HALL = rooms.Room((140.0, 60.0, 18.0), walls={"glass": 0.7, "concrete": 0.3},
                  floor={"marble": 0.75, "people": 0.1, "carpet": 0.15},
                  ceiling={"acoustic tile": 0.45, "wood panel": 0.35, "concrete": 0.2})
LISTENER = (60.0, 25.0, 1.2)
LOUDSPEAKERS = [(55.0, 20.0, 9.0), (85.0, 30.0, 9.0), (25.0, 35.0, 9.0), (115.0, 20.0, 9.0)]
OUTSIDE = (70.0, 59.5, 4.0)            # the glass wall to the apron

CASES = 8
WALK_MPS = (1.1, 1.5)
SLAB_M = 0.8
WHEEL_M = 0.05
TALKERS = 12
TALK = 0.25
STEPS_FAR = 0.02
ANNOUNCE = 0.08

STONE = footsteps.Surface(
    grains=(footsteps.Grains(per_step=20, hz=(1000, 5000), cycles=(1.0, 2.0), tail=1.8, load=1.0, gain=1.3),
            footsteps.Grains(per_step=20, hz=(3000, 10000), cycles=(1.0, 2.0), tail=2.5, load=0.3, shear=1.0,
                             gain=0.3)),
    thud_hz=140, thud=0.2, thud_decay_s=0.03, seconds=0.6)


def rolling_case(rng, rate, seconds, speed_mps):
    """A case on two hard wheels pulled at walking pace: the wheels' roar on stone,
    swinging at their turn with each flat spot, a clack at each joint between the
    slabs, and the traveller's heels beside it."""
    n = Loop(seconds).length
    t = np.arange(n) / rate
    roar = signal.sosfilt(signal.butter(2, [300, 4000], btype="bandpass", fs=rate, output="sos"),
                          rng.standard_normal(n))
    turn = speed_mps / (np.pi * WHEEL_M)
    roar *= 1 + 0.4 * np.sin(2 * np.pi * turn * t + rng.uniform(0, 6))
    fade = np.clip(t / 2.0, 0, 1) * np.clip((seconds - t) / 2.0, 0, 1)
    out = 0.2 * roar * fade
    joints = (np.arange(rng.uniform(0, SLAB_M), speed_mps * seconds, SLAB_M) / speed_mps * rate).astype(int)
    clack = modal.strike(modal.modes(rng.uniform(600, 1100) * np.array([1, 2.4, 4.4]), [0.03, 0.02, 0.015],
                                     [1, 0.5, 0.3], rate, 0.05, rng), rate, 0.001)
    hits = np.zeros(n)
    hits[joints] = rng.lognormal(0, 0.3, joints.size)
    out += 0.6 * signal.fftconvolve(hits, clack)[:n] * fade
    # The traveller's heels on the stone, two steps a second or a little less.
    pace = rng.uniform(1.7, 2.0)
    steps = [footsteps.Step(at=float(k / pace + rng.normal(0, 0.01) + 0.1), foot=1 if k % 2 else -1,
                            force=float(rng.lognormal(0, 0.1)), toe_s=0.1, push_s=0.52, rise_s=0.018)
             for k in range(int((seconds - 0.8) * pace))]
    out += 0.3 * footsteps.walk(Loop(seconds), rng, steps, STONE, spread=0.0).sum(axis=0) * fade
    return out


def far_heels(loop, rng):
    """Many walkers across the hall heard only as heels on stone: short knocks, each its
    own, at a crowd's rate."""
    count = int(8 * loop.seconds)
    width = int(0.02 * loop.rate)
    centre = rng.uniform(1000, 3000, count)[:, None]
    grains = scatter.shaped_noise(rng, count, width, loop.rate,
                                  lambda f: 1 / (1 + ((f + 1) / centre - centre / (f + 1)) ** 2 * 4))
    grains *= scatter.envelope(width, loop.rate, 0.0004, rng.uniform(0.002, 0.006, count))
    grains *= np.exp(rng.normal(0, 0.5, count))[:, None]
    return scatter.lay(loop.length, rng.integers(0, loop.length, count), grains)


def chime(rate):
    """The PA's attention chime: four struck-bar notes, up and back down."""
    n = int(4.5 * rate)
    out = np.zeros(n)
    for k, hz in enumerate([587.3, 740.0, 880.0, 740.0]):
        bar = modal.modes(hz * np.array([1, 3.9, 8.6]), [1.6, 0.5, 0.2], [1, 0.15, 0.05], rate, 2.5)
        at = int(k * 0.42 * rate)
        out[at:at + bar.size] += bar[: n - at]
    return out


def take_off(rng, rate, seconds=40.0):
    """An airliner taking off beyond the glass: its engines' roar swelling over half a
    minute as it rolls and climbs past, the glass and the distance leaving only the
    low part."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    roar = signal.sosfilt(signal.butter(2, [30, 700], btype="bandpass", fs=rate, output="sos"), rng.standard_normal(n))
    swell = np.exp(-0.5 * ((t - 0.55 * seconds) / (0.18 * seconds)) ** 2)
    return roar * swell


def render(loop, rng):
    rate = loop.rate
    scene = rooms.Scene(loop, HALL, rng, LISTENER)
    for at in events.spaced(loop, rng, loop.seconds / CASES * 0.4, loop.seconds / CASES * 1.6):
        y = float(np.clip(LISTENER[1] + rng.choice([-1, 1]) * (rng.exponential(8.0) + 3.0), 2.0, 58.0))
        speed = rng.uniform(*WALK_MPS)
        seconds = rng.uniform(16, 26)
        # Heard coming from far down the hall, passing somewhere mid-way, going off.
        direction = rng.choice([-1, 1])
        start = LISTENER[0] - direction * speed * seconds * rng.uniform(0.35, 0.65)

        def path(t, y=y, start=start, direction=direction, speed=speed):
            return (float(np.clip(start + direction * speed * t, 1, 139)), y, 0.2)

        moving.along(scene, 0.3 * rolling_case(rng, rate, seconds, speed), float(at), path, hop_s=2.5, grid_m=5.0)
    scene.add(STEPS_FAR * far_heels(loop, rng), 0, (70.0, 40.0, 0.0))
    announced = rng.uniform(0, loop.seconds)
    scene.add(0.1 * chime(rate), announced, LOUDSPEAKERS[0])
    said = announcements.loudspeaker(announcements.voice(rng, rate, phrases=3), rate)
    for place in LOUDSPEAKERS:
        # Each loudspeaker's voice reaches the listener later the farther it hangs.
        far = float(np.linalg.norm(np.subtract(place, LISTENER)))
        scene.add(ANNOUNCE * said, announced + 2.2 + far / rooms.SPEED_OF_SOUND, place)
    outside = space.muffle(take_off(rng, rate), loop, 250, slope=1.0)
    scene.add(0.3 * outside, rng.uniform(0, loop.seconds), OUTSIDE)
    air = filters.butter(rng.standard_normal(loop.length), loop, "bandpass", [30, 1500])
    scene.add(0.02 * air / np.std(air), 0, (70.0, 30.0, 17.0))
    things = scene.render()
    response, critical = crowd_space.reverberation(HALL, rate, rng, LISTENER, (80.0, 35.0, 1.6))
    talk = babble.crowd(loop, rng, talkers=TALKERS, distance_m=(4.0, 40.0), room=response, critical_m=critical,
                        laughter=0.04, lulls=0.1)
    return things + TALK * talk
