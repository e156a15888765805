"""洗衣机 washing machine: a front loader in its wash, heard in a small tiled utility room.

The drum tumbles the wash at 50 rpm for about nine seconds, stops, rests and turns the
other way: a reversal every twelve seconds. Its three lifters carry clothes and water up
the side and let them fall near the top, so a turning drum sloshes and thumps some two and
a half times a second, never on time, the load landing on the side the drum turns
towards; water swishes round the drum's wall as it turns, and the bearing rumbles. Behind
it a belt drives the drum from a motor turning fifteen times as fast, whose windings
whine at their commutator's rate and whose speed dips as the load falls; it whirs up at
each start and winds down at each stop. In the pauses the water settles and drips back
through the drum's holes, over the house's quiet. The loop is three whole cycles of the wash.
"""
import numpy as np
from scipy import signal

from designer.loop import SAMPLE_RATE
from designer.units import bubble_trains, bubbles, events, filters, machines, modal, modulation, noise, space

SECONDS = 72
SEED = 8
QUALITY = 4

DRUM_RPM = 50
HALF_CYCLE_S = 12.0           # one way, then the other
RAMP_UP_S, RUN_S, RAMP_DOWN_S = 1.2, 7.6, 0.8   # the rest of the half cycle is a pause
LIFTERS = 3
GEAR = 15                     # the motor turns this many times for each turn of the drum
SEGMENTS = 24                 # the commutator's segments
SLOSH = 1.0
SWISH = 0.12
MOTOR = 0.08
RUMBLE = 0.08
DRIPS = 0.3
WATER_S = 0.6                 # how long the water swirls on after the drum stops
ROOM_TONE = 0.004             # the house's own quiet in the pauses
SPRAY_BAND = signal.butter(2, [300, 5000], "bandpass", fs=SAMPLE_RATE, output="sos")


def drum_speed(loop):
    """The drum's speed in turns a second, signed by its direction, over the loop: in each
    half cycle a smooth start, a steady run, a wind-down and a pause."""
    machines.whole_turns(loop.seconds, 2 * HALF_CYCLE_S, loop.rate)
    t = loop.times() % HALF_CYCLE_S
    up = np.clip(t / RAMP_UP_S, 0, 1)
    down = np.clip((RAMP_UP_S + RUN_S + RAMP_DOWN_S - t) / RAMP_DOWN_S, 0, 1)
    ease = lambda x: x * x * (3 - 2 * x)
    direction = np.where((loop.times() // HALF_CYCLE_S) % 2 == 0, 1.0, -1.0)
    return direction * DRUM_RPM / 60 * ease(up) * ease(down)


def sloshes(loop, rng, speed):
    """When the lifters let their load fall: each time one passes near the top while the
    drum turns briskly, a little early or late, now and then with nothing to drop; the
    strength of each fall and the side it lands on (towards the drum's turning)."""
    angle = np.cumsum(np.abs(speed)) / loop.rate * LIFTERS
    passes = np.flatnonzero(np.diff(np.floor(angle)) > 0)
    brisk = np.abs(speed[passes]) / (DRUM_RPM / 60)
    keep = (brisk > 0.5) & (rng.uniform(0, 1, passes.size) > 0.12)
    at = passes[keep] / loop.rate + rng.normal(0, 0.06, keep.sum())
    strength = brisk[keep] * rng.lognormal(0, 0.35, keep.sum())
    side = 0.35 * np.sign(speed[passes[keep]]) + rng.normal(0, 0.1, keep.sum())
    return at % loop.seconds, strength, side


def slosh(rng, rate, strength):
    """One fall of wet clothes and water: a soft thump of the cloth on the drum, the water's
    splash a moment later (a spray of noise and a burst of low bubbles)."""
    n = int(0.5 * rate)
    t = np.arange(n) / rate
    thump = modal.modes(rng.uniform(55, 80) * np.array([1.0, 1.7, 2.6]), [0.09, 0.06, 0.04], [1.0, 0.5, 0.25],
                        rate, 0.5, rng)
    thump = modal.strike(thump, rate, 0.012)[:n]
    delay = rng.uniform(0.02, 0.06)
    spray = rng.standard_normal(n) * np.exp(-np.maximum(t - delay, 0) / rng.uniform(0.05, 0.12)) * (t >= delay)
    spray = signal.sosfilt(SPRAY_BAND, spray)
    count = int(rng.integers(6, 18))
    radii = bubbles.radii(rng, count, 2e-3, 9e-3, 2.0)
    rings = bubble_trains.rows(radii, rng.uniform(0.05, 0.2, count), rng.uniform(0.2, 0.6, count), rate, n)
    starts = (rate * (delay + rng.exponential(0.05, count))).astype(int)
    burst = np.zeros(2 * n)
    for row, start in zip(rings, starts):
        burst[start:start + n] += row
    return strength * (1.5 * thump / np.abs(thump).max() + 0.5 * spray + 0.8 * burst[:n])


def motor(loop, rng, speed):
    """The motor's whine at its commutator's rate and an octave up, and its brushes' hiss,
    both following its speed, the speed dipping a little as loads fall. The tones close
    their phase at the seam."""
    wobble = 1 + 0.015 * modulation.stretch(modulation.wander(loop, rng, 0.5, 4.0, loop.length // 50), loop.length)
    hz = np.abs(speed) * GEAR * SEGMENTS * wobble
    cycles = hz.sum() / loop.rate
    hz *= round(cycles) / cycles
    phase = 2 * np.pi * (np.cumsum(hz) - hz) / loop.rate
    running = np.abs(speed) / (DRUM_RPM / 60)
    tone = np.sin(phase) + 0.5 * np.sin(2 * phase + 1.0) + 0.2 * np.sin(3 * phase + 2.0)
    hiss = noise.band(loop, rng, 1500, 9000, slope_db_per_octave=-2.0)
    return running * (tone + 0.6 * running * hiss)


def drips(loop, rng, speed):
    """In the pauses the water settles and drips back through the drum's holes: small
    bubbles from drops falling into the water below."""
    still = np.abs(speed) < 0.05
    times = events.poisson(loop, rng, 14.0)
    times = times[still[np.minimum((times * loop.rate).astype(int), loop.length - 1)]]
    radii = bubbles.radii(rng, times.size, 1e-3, 3e-3, 2.5)
    return bubble_trains.lay(loop.length, loop.rate, times, radii, rng.uniform(0.05, 0.2, times.size),
                             rng.uniform(0.2, 1.0, times.size), rng.uniform(-0.4, 0.4, times.size), width_s=0.08)


def render(loop, rng):
    speed = drum_speed(loop)
    out = loop.zeros(2)
    for at, strength, side in zip(*sloshes(loop, rng, speed)):
        loop.add(out, space.pan(SLOSH * slosh(rng, loop.rate, strength), side), float(at))
    # The water thrown round the drum's wall, which keeps swirling a moment after the drum
    # stops, and the bearing's rumble, with the drum's speed.
    running = np.abs(speed) / (DRUM_RPM / 60)
    swirling = filters.circular_sos(running, signal.butter(1, 1 / (2 * np.pi * WATER_S), fs=loop.rate, output="sos"),
                                    warmup=loop.length // 2)
    turn = 1 + 0.4 * np.sin(2 * np.pi * np.cumsum(speed) / loop.rate)
    swish = noise.band(loop, rng, 150, 4000, channels=2, slope_db_per_octave=-3.0) * swirling * turn
    rumble = noise.band(loop, rng, 30, 200, channels=2, slope_db_per_octave=-3.0) * running
    whine = motor(loop, rng, speed)
    out += SWISH * swish + RUMBLE * rumble + MOTOR * space.pan(whine, -0.2) + DRIPS * drips(loop, rng, speed)
    out += ROOM_TONE * noise.coloured(loop, rng, -4.5, channels=2, low_hz=40, high_hz=12000)
    room = space.room_response(loop.rate, rng, 0.6, predelay_s=0.005, early=10, early_span_s=0.025)
    return space.reverberate(loop, out, room, wet=0.3)
