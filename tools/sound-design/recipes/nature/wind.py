"""微风 breeze: gentle airflow with slow gusts and light leaf movement.

Air moving past the ear and through open ground is broadband turbulence whose band and
level follow the wind speed, which wanders in slow gusts (0.03–0.3 Hz). Grass and
shrubs swish as the speed rises (their sound grows steeply with it), and leaves stir
only in the gusts: soft ticks of leaf on leaf, coming in small flurries as a twig
flutters, scattered round the listener.
"""
import numpy as np

from designer.units import filters, modulation, noise, shot, space

SECONDS = 72
SEED = 4
QUALITY = 4

GUST_DEPTH = 0.4          # how far the speed swings (log scale)
LEAVES_FROM = 0.95        # relative speed at which leaves begin to stir
LEAF_TICKS_PER_S = 450    # rustle density at twice the mean speed above that


def airflow(loop, rng, speed):
    """Turbulence round the ear: dark noise through a soft band that opens as the wind rises."""
    body = noise.coloured(loop, rng, -4.5, channels=2, low_hz=40, high_hz=3000)
    centre = 180 + 300 * (speed / speed.max())
    return filters.varying_bandpass(body, loop, centre, 0.7) * speed ** 1.5


def swish(loop, rng, speed):
    """Grass and shrubs combing the air: a brighter hiss that swells with the gusts."""
    return noise.band(loop, rng, 600, 6000, channels=2, slope_db_per_octave=-3) * speed ** 3


def leaves(loop, rng, speed):
    """Leaf on leaf: sparse ticks that thicken into a rustle in the gusts, in flurries."""
    out = loop.zeros(2)
    for side in range(2):
        flurries = modulation.positive(modulation.wander(loop, rng, 1.0, 6.0), 0.9)
        rate = LEAF_TICKS_PER_S * np.maximum(speed - LEAVES_FROM, 0) ** 2 * flurries + 1.0
        kernels = [shot.tick(rng, loop.rate, rng.uniform(0.003, 0.012), rng.uniform(1200, 3000),
                             rng.uniform(6000, 10000)) for _ in range(6)]
        out[side] = shot.ring(loop, rng, shot.impulses(loop, rng, rate, tail=2.2), kernels)
    return out


def render(loop, rng):
    speed = modulation.positive(modulation.wander(loop, rng, 0.03, 0.3), GUST_DEPTH)
    out = airflow(loop, rng, speed) + 0.05 * swish(loop, rng, speed) + 0.8 * leaves(loop, rng, speed)
    return space.widen(loop, rng, out, 0.6)
