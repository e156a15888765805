"""高速公路 highway: dense traffic at speed, heard from the embankment a few metres off.

A continuous roar of tyres, the sum of the whole road's traffic, rising and falling a
little as the flow bunches. Through it, each car in the near lanes rushes past at
100–120 km/h: its tyres' broadband roar and the air it pushes swell and fall away in a
few seconds, gliding down as it goes (Doppler), the road's reflection sweeping a comb
through it; now and then a lorry at 80–90 km/h, heavier and slower, its diesel's low
firing (six cylinders at some 1500 rpm) heard under its tyres. The far carriageway's
traffic goes the other way, duller and more even.
"""
import numpy as np
from designer.units import events, modulation, noise, vehicles

SECONDS = 90
SEED = 13
QUALITY = 6

NEAR_LANES_M = (9.0, 12.5)            # the near carriageway's lanes, from the listener
FAR_LANES_M = (21.0, 24.5)            # the far carriageway's, traffic going the other way
NEAR_GAPS_S = (0.5, 4.2)              # between vehicles in the near lanes, followed one by one
FAR_PER_S = 0.5                       # and in the far lanes, heard as swells of roar
LORRY_SHARE = 0.18
ROAR = 0.35                           # the whole road's roar, beside the near passes' RMS
FAR = 0.5                             # the far lanes' swells, beside the same


def car(rng, rate, speed, n):
    body = (vehicles.tyres(rng, rate, speed, n, peak_hz=rng.uniform(900, 1300))
            + 0.5 * vehicles.wind_rush(rng, rate, speed, n)
            + 0.15 * vehicles.engine(rng, rate, np.full(n, rng.uniform(2400, 3200)), 4, 0.6))
    return body * rng.uniform(0.8, 1.25)


def lorry(rng, rate, speed, n):
    """A lorry: many big tyres, lower, and its diesel working."""
    rpm = np.full(n, rng.uniform(1350, 1650))
    body = (1.8 * vehicles.tyres(rng, rate, speed, n, peak_hz=rng.uniform(550, 750))
            + 0.8 * vehicles.engine(rng, rate, rpm, 6, 0.9, (60, 140, 300))
            + 0.6 * vehicles.wind_rush(rng, rate, speed, n))
    return body * rng.uniform(0.9, 1.2)


def near_passes(loop, rng):
    """Each near vehicle carried past by the pass-by model, a few seconds either side."""
    out = loop.zeros(2)
    # Dense traffic: a vehicle every half second to four, never a long lull.
    for at in events.spaced(loop, rng, *NEAR_GAPS_S):
        heavy = rng.uniform() < LORRY_SHARE
        speed = rng.uniform(22, 25) if heavy else rng.uniform(28, 34)
        half = 4.0 if heavy else 3.0
        n = int(2 * half * loop.rate)
        body = (lorry if heavy else car)(rng, loop.rate, speed, n) * np.hanning(n) ** 0.5
        lane = NEAR_LANES_M[int(rng.integers(2))] if not heavy else NEAR_LANES_M[0]
        passing = vehicles.pass_by(body, loop.rate, speed, lane, 1, source_height_m=0.9 if heavy else 0.3,
                                   air_m=80.0)
        loop.add(out, passing, float(at - half))
    return out


def far_swells(loop, rng):
    """The far lanes' vehicles, too many and too far to follow one by one: their roar (a
    noise of the tyres' spectrum, dulled by the distance) rises and falls with the
    intensity of the vehicles on the lanes, Σ 1/r², each side weighted by where they
    are. Independent sources add in power, so one noise carries the lanes' sum."""
    steps = 100                                   # envelope points a second
    t = np.arange(int(loop.seconds * steps)) / steps
    sides = np.zeros((2, t.size))
    for lane in FAR_LANES_M:
        for at in events.poisson(loop, rng, FAR_PER_S / len(FAR_LANES_M)):
            speed = rng.uniform(26, 34)
            # Round the loop's circle: the nearest of the vehicle's times to each moment.
            along = -speed * (((t - at) + loop.seconds / 2) % loop.seconds - loop.seconds / 2)
            r2 = along ** 2 + lane ** 2
            angle = (np.clip(0.9 * along / np.sqrt(r2), -1, 1) + 1) * np.pi / 4
            strength = rng.uniform(0.7, 1.6)
            sides += strength * np.stack([np.cos(angle) ** 2, np.sin(angle) ** 2]) / r2
    roar = noise.spectral(loop, rng, lambda f: tyre_spectrum(f, 1000.0, 4000.0), channels=2)
    return roar * np.sqrt(np.stack([modulation.stretch(side, loop.length) for side in sides]))


def tyre_spectrum(f, peak_hz, dull_hz):
    """Tyre roar's shape (a broad hump near `peak_hz`), with highs lost above `dull_hz`."""
    f = np.maximum(f, 1.0)
    return 1 / np.sqrt(1 + (peak_hz / f) ** 2) / np.sqrt(1 + (f / (1.6 * peak_hz)) ** 3) / np.sqrt(
        1 + (f / dull_hz) ** 2)


def render(loop, rng):
    near = near_passes(loop, rng)
    level = np.sqrt(np.mean(near * near))
    far = far_swells(loop, rng)
    far *= FAR * level / (np.sqrt(np.mean(far * far)) or 1.0)
    # The whole road beyond: a steady roar, bunching and thinning slowly; lorries' engines
    # far off in its low end.
    flow = modulation.positive(modulation.wander(loop, rng, 0.02, 0.15), 0.2)
    roar = noise.spectral(loop, rng, lambda f: tyre_spectrum(f, 800.0, 2500.0)
                          + 0.5 * np.maximum(f, 1.0) ** -1.0 * 40 * noise.smooth_band(f, 30, 300), channels=2)
    roar *= ROAR * level * flow
    return near + far + roar
