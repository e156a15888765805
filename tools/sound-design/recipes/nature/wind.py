"""微风 breeze: gentle airflow with slow gusts and light leaf movement.

Air moving past the ear and through open ground is broadband turbulence whose band and
level follow the wind speed, which wanders in gusts of 0.05–0.5 Hz. Leaves stir only
when a gust lifts the speed: short rustles, scattered round the listener.
"""
import numpy as np

from designer.units import events, filters, modulation, noise, space

SECONDS = 90
SEED = 4


def leaf_rustle(rng, rate):
    """One leaf's flutter: a few milliseconds of bright noise, softly started."""
    length = int(rng.uniform(0.015, 0.06) * rate)
    grain = rng.standard_normal(length) * np.hanning(length) ** 2
    return grain


def render(loop, rng):
    speed = modulation.positive(modulation.wander(loop, rng, 0.03, 0.4), 0.45)
    body = noise.coloured(loop, rng, -4.5, channels=2, low_hz=60, high_hz=3000)
    centre = 220 + 330 * (speed / speed.max())
    airflow = filters.varying_bandpass(body, loop, centre, 0.7) * speed
    # The top of the flow, heard only as the gusts rise.
    hiss = noise.band(loop, rng, 1500, 7000, channels=2, slope_db_per_octave=-3) * speed ** 2
    out = airflow + 0.08 * hiss

    leaves = loop.zeros(2)
    rate_curve = 3.0 * np.maximum(speed - 0.9, 0) ** 1.5
    for at in events.modulated(loop, rng, modulation.stretch(rate_curve, 1000)):
        grain = leaf_rustle(rng, loop.rate)
        grain = filters.butter(grain, loop, "bandpass", [2500, 9000], warmup=1)
        loop.add(leaves, space.pan(grain * rng.uniform(0.2, 1.0), rng.uniform(-0.9, 0.9)), float(at))
    out = out + 0.05 * leaves
    return space.widen(loop, rng, out, 0.6)
