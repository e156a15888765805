"""繁忙街道 busy street: a shopping street by day, heard from the pavement.

Traffic flows both ways at town speeds, car after car and now and then a van, each
swelling and passing with its Doppler fall, never quite leaving the street quiet.
People walk by on the paving close to the listener, and farther off others talk, a
murmur too far and too mixed for words. A horn now and then, near or a block away.
Twice a bus comes in to the stop beside the listener: its diesel drops as it slows, its
brakes squeal as it comes to rest and let their air go with a hiss, it idles while
people get on, then pulls away through its gears. The buildings on both sides give the
street its short reverberation; the city's roar lies under everything.
"""
import numpy as np

from designer.units import babble, events, modulation, noise, space, streets, vehicles

SECONDS = 80
SEED = 29
QUALITY = 6

LANES_M = (5.0, 8.5)              # the two directions' lanes, from the listener
BUS_LANE_M = 3.2
BUS_STOP_M = 3.0                  # where the bus stands, along the street
GAPS_S = (1.5, 8.0)               # between one vehicle and the next
STEPS = 0.3                       # the passers-by's steps, beside the traffic's RMS
TALK = 0.35                       # the people talking farther off
CITY = 0.25
HORN = 0.5


def car(rng, rate, speed, n):
    van = rng.uniform() < 0.2
    rpm = np.full(n, speed * rng.uniform(190, 260))
    engine = vehicles.engine(rng, rate, rpm, 4, rng.uniform(0.3, 0.6), (75, 170, 380) if van else (90, 200, 450),
                             muffler_hz=rng.uniform(700, 1200))
    tyres = vehicles.tyres(rng, rate, speed, n, peak_hz=rng.uniform(750, 1050) if van else rng.uniform(850, 1150))
    return ((0.6 if van else 0.35) * engine + tyres) * rng.uniform(0.8, 1.2)


def traffic(loop, rng):
    out = loop.zeros(2)
    # A steady flow: gaps of a second and a half to eight, no long lull.
    for at in events.spaced(loop, rng, *GAPS_S):
        speed = rng.uniform(8.0, 12.5)
        n = int(7 * loop.rate)
        lane = int(rng.integers(2))
        sound = car(rng, loop.rate, speed, n) * np.hanning(n) ** 0.5
        heard = vehicles.pass_by(sound, loop.rate, speed, LANES_M[lane], 1 if lane == 0 else -1,
                                 source_height_m=0.35, air_m=70.0)
        loop.add(out, heard, float(at - 3.5))
    return out


def bus(loop, rng):
    """A bus coming in to the stop, standing and pulling away, as a stereo sound and the
    time its sound starts (s, before it stops)."""
    rate = loop.rate
    braking, stand, accel, cruise = rng.uniform(1.3, 1.7), rng.uniform(8.0, 12.0), rng.uniform(1.0, 1.3), 10.0
    brake_s = cruise / braking
    lead = brake_s + 3.0
    t = np.arange(int((lead + stand + 12.0) * rate)) / rate - lead          # 0 when it stops
    speed = np.where(t < -brake_s, cruise, np.clip(-t * braking, 0, cruise))
    speed = np.where(t >= stand, np.minimum((t - stand) * accel, cruise), speed)
    along = np.cumsum(speed) / rate
    along += BUS_STOP_M - along[np.searchsorted(t, stand / 2)]
    # A six-cylinder diesel: idling at some 650 rpm, climbing through short gears.
    rpm = np.full(t.size, rng.uniform(620, 700))
    for per_mps, low, top in [(900.0, 0.0, 2.2), (480.0, 2.2, 5.0), (300.0, 5.0, 8.0), (210.0, 8.0, 99.0)]:
        inside = (speed > low) & (speed <= top)
        rpm[inside] = np.maximum(rpm[inside], speed[inside] * per_mps)
    load = np.where((t >= stand) & (speed < cruise - 0.05), 1.0, np.where(speed > 0.05, 0.2, 0.35))
    engine = vehicles.engine(rng, rate, rpm, 6, load, (55, 125, 280), muffler_hz=800.0)
    body = 1.3 * engine * (0.5 + 0.5 * load) + 1.4 * vehicles.tyres(rng, rate, speed, t.size, peak_hz=650)
    squeal, release = vehicles.air_brakes(rng, rate)
    stop = np.searchsorted(t, 0.0)
    body[stop - squeal.size:stop] += 0.5 * squeal
    body[stop + int(0.4 * rate):stop + int(0.4 * rate) + release.size] += 0.6 * release
    fade = np.minimum(1, np.minimum(np.arange(t.size), t.size - np.arange(t.size)) / (2.0 * rate))
    heard = vehicles.travel(body * fade, rate, vehicles.along_path(rate, along), BUS_LANE_M, source_height_m=1.0,
                            air_m=70.0)
    return heard, lead


def render(loop, rng):
    cars = traffic(loop, rng)
    level = np.sqrt(np.mean(cars * cars))
    out = cars
    first = rng.uniform(0, loop.seconds / 2)
    for at in (first, first + loop.seconds / 2 + rng.uniform(-6, 6)):
        heard, lead = bus(loop, rng)
        loop.add(out, heard, float(at - lead))
    for at in events.spaced(loop, rng, 20.0, 45.0):
        # A driver close by, or one a block away, the street's walls dulling it.
        distance = rng.uniform(6, 12) if rng.uniform() < 0.4 else rng.uniform(40, 90)
        honk = vehicles.horn(rng, loop.rate)
        honk = space.air(honk / np.sqrt(np.mean(honk[honk != 0] ** 2)), loop.rate, distance) * 8.0
        loop.add(out, space.pan(HORN * level * honk, rng.uniform(-0.9, 0.9)), float(at))
    walking = streets.passers_by(loop, rng, 3, distance_m=(1.5, 6.0))
    out += STEPS * level * walking / (np.sqrt(np.mean(walking * walking)) or 1.0)
    talk = babble.crowd(loop, rng, talkers=6, distance_m=(8.0, 25.0), critical_m=5.0, laughter=0.05)
    city = noise.coloured(loop, rng, -5.0, channels=2, low_hz=30, high_hz=4000)
    city *= modulation.positive(modulation.wander(loop, rng, 0.02, 0.2), 0.2)
    out += level * (TALK * talk + CITY * city)
    street = space.room_response(loop.rate, rng, 0.9, bright_rt60_s=0.35, predelay_s=0.012, early=10,
                                 early_span_s=0.07)
    return space.reverberate(loop, out, street, wet=0.2)
