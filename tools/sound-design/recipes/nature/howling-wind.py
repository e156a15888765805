"""呼啸的风 howling wind: a gale in strong gusts, whistling through wires and branches.

One wind speed drives everything. It wanders round a strong mean in gusts of 0.04–0.5 Hz
over a slower swell of the storm. The roar of turbulence opens and grows steeply with the
speed (a dipole's sound power goes as U⁶). Wires, twigs and edges shed vortices at
f = 0.2·U/d, each whistling in its own spells as the gust carries it into its lock-in,
gliding up and down with the speed. Gusts buffet the listener: a low, fluttering thump.
"""
import numpy as np

from designer.units import aeolian, filters, modulation, noise, space

SECONDS = 70
SEED = 11
QUALITY = 3

MEAN_SPEED = 14.0          # m/s, a strong gale
GUST_DEPTH = 0.27          # log swing of the gusts
# What whistles: diameter (m), where it is (pan), how loud, the speed it starts to sing at,
# and how wide its band is (Hz): a taut wire sheds regularly, a corner's wake roughly.
OBSTACLES = [
    (0.003, -0.6, 1.0, 8.0, 8.0),      # a taut wire, ~930 Hz at the mean speed
    (0.006, 0.5, 0.9, 7.0, 10.0),      # a thicker cable, ~470 Hz
    (0.009, -0.2, 0.7, 10.0, 20.0),     # a twig, ~310 Hz
    (0.002, 0.8, 0.4, 13.0, 12.0),      # a sharp edge, ~1.4 kHz
    (0.005, 0.0, 1.0, 6.0, 70.0),       # a house corner's moan, ~560 Hz
    (0.014, 0.2, 0.6, 9.0, 25.0),      # a branch, ~200 Hz
]


def slow(loop, rng, low_hz, high_hz):
    """A wandering curve of unit RMS, drawn at a thousand points a second."""
    return modulation.stretch(modulation.wander(loop, rng, low_hz, high_hz, loop.length // 48), loop.length)


def gale(loop, rng):
    """The wind speed in m/s: gusts over a slow swell, both periodic in the loop."""
    gusts = slow(loop, rng, 0.04, 0.5)
    swell = slow(loop, rng, 0.012, 0.04)
    return MEAN_SPEED * modulation.positive(0.8 * gusts + 0.6 * swell, GUST_DEPTH)


def roar(loop, rng, speed):
    """Broadband turbulence: its band climbs with the speed, its level as U³."""
    body = noise.coloured(loop, rng, -3.0, channels=2, low_hz=50, high_hz=9000)
    centre = 420 * speed / MEAN_SPEED
    return filters.varying_bandpass(body, loop, centre, 0.55) * (speed / MEAN_SPEED) ** 3


def whistle(loop, rng, speed, diameter, onset, width):
    """One obstacle's aeolian tone (with its weaker octave from the drag), sounding while
    the local wind is past its lock-in speed, each in spells of its own."""
    local = speed * modulation.positive(slow(loop, rng, 0.5, 3.0), 0.03)
    hz = aeolian.shedding_hz(local, diameter)
    spell = modulation.positive(slow(loop, rng, 0.03, 0.2), 0.6)
    sing = np.clip((local - onset) / 5.0, 0, 1) ** 1.5 * np.minimum(spell, 2.0)
    purity = float(np.clip(1 - width / 60, 0, 0.8))
    sound = aeolian.tone(loop, rng, hz, width, purity) + 0.15 * aeolian.tone(loop, rng, 2 * hz, 2 * width, purity / 2)
    return sound * sing * (speed / MEAN_SPEED) ** 3


def buffeting(loop, rng, speed):
    """Pressure of the gusts on the listener: low noise that flutters and swells with U²."""
    thump = noise.band(loop, rng, 18, 140, channels=2, slope_db_per_octave=-3)
    flutter = modulation.positive(slow(loop, rng, 0.7, 5.0), 0.7)
    return thump * flutter * (speed / MEAN_SPEED) ** 2


def render(loop, rng):
    speed = gale(loop, rng)
    out = roar(loop, rng, speed) + 0.5 * buffeting(loop, rng, speed)
    out = space.widen(loop, rng, out, 0.8)
    for diameter, position, level, onset, width in OBSTACLES:
        out += space.pan(0.4 * level * whistle(loop, rng, speed, diameter, onset, width), position)
    return out
