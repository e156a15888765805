"""公路 road: an ordinary road heard from its verge, one car at a time.

Cars pass now and then in both lanes at town speeds (40–60 km/h), with quiet between.
Each is its tyres' broadband roar, peaking near a kilohertz, and its engine's firing
pulses (rpm/60 · cylinders/2 a second) rung through its exhaust, carried past the
listener: it swells as it comes, glides down in pitch by some 8 % as it goes by
(Doppler), and fades as it recedes, its highs lost with distance, its sound arriving
straight and off the asphalt so a comb sweeps through it at the closest moment. Now and
then a van or a small diesel lorry, lower and slower. Between them a faint murmur of the
town beyond and the air.
"""
import numpy as np

from designer.units import events, modulation, noise, vehicles

SECONDS = 105
SEED = 21
QUALITY = 6

GAPS_S = (6.0, 19.0)          # between one car's closest moment and the next
HALF_S = 9.0                  # how long each pass is followed before and after
LANES_M = (5.5, 9.0)          # the near and far lane, from the listener
BED = 0.012                   # the town's murmur, beside a pass's peak level


KINDS = {
    # cylinders, rpm, exhaust resonances (Hz), engine beside tyres, speed (m/s), tyre peak (Hz)
    "car": dict(cylinders=4, rpm=(1700, 2500), exhaust=(90, 200, 450), engine=0.35, speed=(11.5, 16.5),
                tyre=(800, 1100)),
    "small car": dict(cylinders=3, rpm=(2000, 2800), exhaust=(110, 260, 520), engine=0.45, speed=(11.0, 15.0),
                      tyre=(900, 1200)),
    "van": dict(cylinders=4, rpm=(1600, 2100), exhaust=(75, 170, 380), engine=0.55, speed=(11.0, 14.0),
                tyre=(700, 950)),
    "lorry": dict(cylinders=6, rpm=(1300, 1700), exhaust=(60, 140, 310), engine=0.9, speed=(9.5, 12.5),
                  tyre=(550, 800)),
}
ORDER_WEIGHTS = {"car": 0.6, "small car": 0.2, "van": 0.13, "lorry": 0.07}


def vehicle(rng, rate, kind):
    """One vehicle's own sound over its pass, its speed and the level it is made at."""
    build = KINDS[kind]
    n = int(2 * HALF_S * rate)
    speed = rng.uniform(*build["speed"])
    # The driver's foot wanders a little: rpm and load with it.
    drift = modulation.stretch(np.cumsum(rng.standard_normal(64)) / 8, n)
    rpm = rng.uniform(*build["rpm"]) * (1 + 0.03 * (drift - drift.mean()))
    load = np.clip(0.5 + 0.3 * (drift - drift.mean()), 0.1, 1.0)
    body = (build["engine"] * vehicles.engine(rng, rate, rpm, build["cylinders"], load, build["exhaust"])
            + vehicles.tyres(rng, rate, speed, n, peak_hz=rng.uniform(*build["tyre"])))
    # Tapered at both ends of the followed stretch, far away already.
    return body * np.hanning(n) ** 0.5 * rng.uniform(0.8, 1.25), speed


def render(loop, rng):
    out = loop.zeros(2)
    kinds, weights = list(ORDER_WEIGHTS), np.array(list(ORDER_WEIGHTS.values()))
    for at in events.spaced(loop, rng, *GAPS_S):
        kind = kinds[rng.choice(len(kinds), p=weights / weights.sum())]
        sound, speed = vehicle(rng, loop.rate, kind)
        lane = int(rng.integers(2))
        heights = 0.3 if kind.endswith("car") else 0.6
        passing = vehicles.pass_by(sound, loop.rate, speed, LANES_M[lane], direction=1 if lane == 0 else -1,
                                   source_height_m=heights)
        loop.add(out, passing, float(at - HALF_S))
    peak = np.max(np.abs(out))
    bed = noise.spectral(loop, rng, town_and_air, channels=2)
    breathing = modulation.positive(modulation.wander(loop, rng, 0.02, 0.2), 0.3)
    return out + BED * peak * bed * breathing


def town_and_air(f):
    """The town beyond, a low murmur falling 5 dB an octave, and the air's faint hiss."""
    f = np.maximum(f, 1.0)
    return ((f / 1000) ** (-5 / 6.02) * noise.smooth_band(f, 25, 3000)
            + 0.2 * (f / 1000) ** (-3 / 6.02) * noise.smooth_band(f, 2000, 16000))
