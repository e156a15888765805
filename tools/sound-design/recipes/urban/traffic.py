"""车流 traffic: city traffic at a junction with lights, heard from the pavement by the
stop line.

The lights go round every 40 s. While ours are red, cars come up the street, slow with their
engines dropping to idle and stop in a queue beside the listener, idling (a four-cylinder
at some 800 rpm: its firing at 25–30 Hz, a low shaking burble), while the cross street's
traffic goes by in front. At green they move off one after another, each a second or so
after the one ahead: the engine climbs under load through first, second and third gear,
the tyres rising with the speed, and the car pulls away with its Doppler fall. Now and
then an impatient horn (two buzzing discs a third apart), and once a motorbike, whose
twin revs high and leaves first. Behind it all the city's roar, and the street's walls
giving everything back.
"""
import numpy as np

from designer.units import modulation, noise, space, vehicles

SECONDS = 80
SEED = 17
QUALITY = 6

CYCLE_S = 40.0                 # the lights' cycle: the loop holds two
GREEN_S = 15.0                 # our street's green, from the cycle's start
CROSS_GREEN = (19.5, 37.0)     # the cross street's green, within the cycle
LANE_M = 4.0                   # our lane, from the listener
STOP_LINE_M = 7.0              # where the first car stops, along the lane (+ is ahead, right)
CAR_SPACING_M = 6.5
CROSS_M = (12.0, 16.0)         # the cross street's lanes, passing in front
CITY = 0.3                     # the city's roar, beside the traffic's RMS

# rpm for each m/s in each gear, and the speed each gear is left at.
GEARS = [(560.0, 4.8), (320.0, 8.5), (215.0, 13.0), (165.0, 99.0)]
IDLE_RPM = (760.0, 880.0)


def trajectory(rng, rate, arrive_s, stop_s, go_s, stop_at_m, leave_s, accel=2.2, cruise=12.5):
    """A car's place along the lane, speed and rpm, sample by sample from `arrive_s`
    (when it is heard coming, at cruise) to `leave_s`: it brakes to stop at `stop_at_m`
    by `stop_s`, waits, and from `go_s` pulls away to cruise."""
    t = arrive_s + np.arange(int((leave_s - arrive_s) * rate)) / rate
    braking = rng.uniform(1.8, 2.8)
    brake_s = cruise / braking
    speed = np.where(t < stop_s - brake_s, cruise, np.clip((stop_s - t) * braking, 0, cruise))
    speed = np.where(t >= go_s, np.minimum((t - go_s) * accel, cruise), speed)
    along = np.cumsum(speed) / rate
    # Placed so that it stands at its stop.
    standing = np.searchsorted(t, (stop_s + go_s) / 2)
    along += stop_at_m - along[min(standing, along.size - 1)]
    rpm, load = engine_state(rng, speed, t, go_s)
    return along, speed, rpm, load


def engine_state(rng, speed, t, go_s):
    """The engine's rpm and load for a speed curve: idle when standing, each gear's rpm
    climbing with the speed while pulling away (the revs falling back at each change),
    light load while coasting and braking."""
    idle = rng.uniform(*IDLE_RPM)
    rpm = np.full(speed.size, idle)
    low = 0.0
    for per_mps, top in GEARS:
        inside = (speed > low) & (speed <= top)
        rpm[inside] = np.maximum(idle, speed[inside] * per_mps)
        low = top
    accelerating = (t >= go_s) & (speed < speed.max() - 0.05)
    load = np.where(accelerating, 0.95, np.where(speed > 0.05, 0.25, 0.3))
    # The idle hunts a little.
    rpm *= 1 + 0.015 * np.sin(2 * np.pi * rng.uniform(0.4, 0.9) * t + rng.uniform(0, 6.3))
    return rpm, load


def car_sound(rng, rate, speed, rpm, load, cylinders=4, exhaust=(85, 190, 430), engine_gain=1.0, tyre_gain=0.5,
              muffler_hz=900.0):
    tyres = vehicles.tyres(rng, rate, speed, speed.size, peak_hz=rng.uniform(800, 1100), reference_mps=12.0)
    engine = vehicles.engine(rng, rate, rpm, cylinders, load, tuple(f * rng.uniform(0.9, 1.1) for f in exhaust),
                             muffler_hz=muffler_hz * rng.uniform(0.8, 1.25))
    return engine_gain * engine * (0.45 + 0.55 * load) + tyre_gain * tyres


def queue(loop, rng, cycle_start, out):
    """One red phase's queue: cars arriving, stopping, idling, moving off at green."""
    red_s = GREEN_S + 3.0
    green_s = CYCLE_S
    count = int(rng.integers(3, 5))
    arrivals = np.sort(rng.uniform(red_s + 1.0, green_s - 5.0, count))
    motorbike_at = int(rng.integers(count)) if cycle_start == 0.0 else -1
    for k, stop_s in enumerate(arrivals):
        stop_at = STOP_LINE_M - k * CAR_SPACING_M
        go_s = green_s + 1.0 + 1.3 * k + rng.uniform(0, 0.8)
        bike = k == motorbike_at
        accel = 3.5 if bike else rng.uniform(1.8, 2.6)
        along, speed, rpm, load = trajectory(rng, loop.rate, stop_s - 9.0, stop_s, go_s, stop_at, go_s + 11.0,
                                             accel=accel, cruise=rng.uniform(11.0, 14.0))
        if bike:
            # A twin at high revs: its gears are short, its exhaust open and bright.
            rpm = np.maximum(rpm * 2.2, 1300)
            sound = car_sound(rng, loop.rate, speed, rpm, load, cylinders=2, exhaust=(140, 320, 700),
                              engine_gain=2.4, tyre_gain=0.25, muffler_hz=2500.0)
        else:
            sound = car_sound(rng, loop.rate, speed, rpm, load)
        fade = np.minimum(1, np.minimum(np.arange(speed.size), speed.size - np.arange(speed.size)) / (2.0 * loop.rate))
        heard = vehicles.travel(sound * fade, loop.rate, vehicles.along_path(loop.rate, along), LANE_M,
                                source_height_m=0.35, air_m=70.0)
        loop.add(out, heard, float(cycle_start + stop_s - 9.0))
    # A driver behind losing patience as the lights change.
    if rng.uniform() < 0.8:
        honk = vehicles.horn(rng, loop.rate)
        loop.add(out, space.pan(0.3 * space.air(honk, loop.rate, 10.0) * 10, rng.uniform(-0.7, -0.2)),
                 float(cycle_start + green_s + rng.uniform(1.5, 4.0)))


def flowing(loop, rng, cycle_start, out, green, lanes_m, gaps_s):
    """Cars going by at an even speed while their street has green: the cross street's
    in front, and late-comers on ours that catch the green."""
    at = green[0] + rng.uniform(0.5, 2.0)
    while at < green[1]:
        speed = rng.uniform(9.0, 13.0)
        n = int(7 * loop.rate)
        rpm = np.full(n, speed * GEARS[2][0] * rng.uniform(0.95, 1.1))
        sound = car_sound(rng, loop.rate, np.full(n, speed), rpm, 0.5) * np.hanning(n) ** 0.5
        lane = int(rng.integers(len(lanes_m)))
        heard = vehicles.pass_by(sound, loop.rate, speed, lanes_m[lane], 1 if lane % 2 == 0 else -1,
                                 source_height_m=0.35, air_m=70.0)
        loop.add(out, heard, float(cycle_start + at - 3.5))
        at += rng.uniform(*gaps_s)


def render(loop, rng):
    out = loop.zeros(2)
    for cycle in range(int(round(loop.seconds / CYCLE_S))):
        queue(loop, rng, cycle * CYCLE_S, out)
        flowing(loop, rng, cycle * CYCLE_S, out, CROSS_GREEN, CROSS_M, (1.8, 5.0))
        flowing(loop, rng, cycle * CYCLE_S, out, (8.0, GREEN_S), (LANE_M,), (3.0, 7.0))
    level = np.sqrt(np.mean(out * out))
    city = noise.coloured(loop, rng, -5.0, channels=2, low_hz=30, high_hz=4000)
    city *= CITY * level * modulation.positive(modulation.wander(loop, rng, 0.02, 0.2), 0.2)
    street = space.room_response(loop.rate, rng, 1.0, bright_rt60_s=0.4, predelay_s=0.015, early=10, early_span_s=0.08)
    return space.reverberate(loop, out + city, street, wet=0.22)
