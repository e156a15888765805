"""水下 underwater: submerged a few metres down, breathing from a regulator.

Water carries the lows far and the world above not at all: the sea's low rumble (the
surf and swell far off, falling some 6 dB an octave), a boat passing somewhere at a
distance (its propeller's cavitation throbbing at the blades' rate, its engine's low
hum). Every few seconds the diver breathes: the demand valve hisses softly on the
inhale, and the exhale leaves the regulator as a burst of bubbles, each ringing at its
Minnaert pitch (3 kHz for a millimetre, a few hundred hertz for a centimetre), a
bubbling stream that thins as the breath ends, the exhaust flapping low under it. Fin
kicks push water past the body, a muffled surge. Heard through the head as much as the
ears, nothing has a sharp side.
"""
import numpy as np
from scipy import signal

from designer.units import bubble_clouds, events, filters, modulation, noise, scatter, space

SECONDS = 96
SEED = 8
QUALITY = 5

BREATH_GAPS_S = (4.2, 6.0)        # ten to fourteen breaths a minute, at rest
SEA, BOAT, BUBBLES, VALVE, KICKS = 0.11, 0.027, 0.18, 0.07, 0.4


def sea(loop, rng):
    """The ambient sea: surf and swell far off, mostly below a few hundred hertz, slowly
    surging; diffuse."""
    rumble = noise.coloured(loop, rng, -6.0, channels=2, low_hz=15, high_hz=2500)
    swell = modulation.positive(modulation.wander(loop, rng, 0.05, 0.2), 0.35)
    return rumble * swell


def boat(loop, rng):
    """A boat passing at a distance: the propeller's cavitation noise (its bubbles
    collapsing, broad) throbbing at blade rate (3 blades at 700 rpm), its engine's hum
    and harmonics, swelling over half a minute and fading."""
    t = loop.times()
    passing = rng.uniform(0, loop.seconds)
    since = (t - passing + loop.seconds / 2) % loop.seconds - loop.seconds / 2
    near = 1 / (1 + (since / 12.0) ** 2)
    blade_hz = round(3 * 700 / 60 * loop.seconds) / loop.seconds
    throb = 1 + 0.7 * np.sin(2 * np.pi * blade_hz * t) ** 2
    cavitation = noise.band(loop, rng, 150, 3000, slope_db_per_octave=-4) * throb
    engine_hz = round(2 * blade_hz * loop.seconds) / loop.seconds
    hum = sum(a * np.sin(2 * np.pi * k * engine_hz * t + rng.uniform(0, 2 * np.pi))
              for k, a in [(1, 1.0), (2, 0.6), (3, 0.3), (4, 0.2)])
    mono = near * (cavitation + 0.4 * hum)
    return space.widen(loop, rng, mono, 0.6)


def exhale(rng, at):
    """When the bubbles of one breath out leave the regulator, from `at`: many at
    first, as the lungs push hardest, thinning as the breath ends."""
    seconds = rng.uniform(1.8, 2.6)
    times = np.sort(rng.gamma(1.6, seconds / 4.5, int(rng.uniform(90, 150))))
    return (at + times[times < seconds]) % SECONDS, seconds


def inhale(rng, rate, seconds):
    """The demand valve opening: a soft hiss of air with a whistle in it, through the
    head and the mouthpiece."""
    n = int(seconds * rate)
    shape = np.sin(np.pi * np.linspace(0, 1, n)) ** 2
    hiss = signal.sosfilt(signal.butter(2, [800, 4000], "bandpass", fs=rate, output="sos"), rng.standard_normal(n))
    whistle = signal.sosfilt(filters.resonator_sos(rng.uniform(1800, 2400), 0.04, rate), rng.standard_normal(n))
    return shape * (hiss + 0.4 * whistle)


def flutter(rng, rate, seconds):
    """The exhaust's rubber flaps opening and closing as the bubbles leave: low pulses."""
    n = int(seconds * rate)
    starts = np.cumsum(rng.uniform(0.015, 0.03, int(seconds / 0.015)) * rate).astype(int)
    starts = starts[starts < n]
    amps = rng.uniform(0.5, 1.0, starts.size) * np.exp(-starts / (0.6 * seconds * rate))
    pulses = scatter.pulses(n, rate, starts, amps, 0.006)
    return signal.sosfilt(signal.butter(2, [40, 400], "bandpass", fs=rate, output="sos"), pulses * rng.standard_normal(n))


def kicks(loop, rng):
    """Fin strokes: water pushed past the body, a muffled surge at each kick, in bouts."""
    out = loop.zeros()
    for start in events.spaced(loop, rng, 12, 22):
        for k in range(int(rng.integers(4, 9))):
            n = int(rng.uniform(0.6, 0.9) * loop.rate)
            surge = signal.sosfilt(signal.butter(2, [40, 350], "bandpass", fs=loop.rate, output="sos"),
                                   rng.standard_normal(n)) * np.sin(np.pi * np.linspace(0, 1, n)) ** 3
            loop.add(out, surge * rng.uniform(0.6, 1.0), float(start + k * rng.uniform(0.9, 1.1)))
    return space.widen(loop, rng, out, 0.5)


def render(loop, rng):
    out = SEA * sea(loop, rng) + BOAT * boat(loop, rng) + KICKS * kicks(loop, rng)
    bubble_times = []
    for at in events.spaced(loop, rng, *BREATH_GAPS_S):
        breath_in = rng.uniform(1.2, 1.8)
        loop.add(out, VALVE * space.pan(inhale(rng, loop.rate, breath_in), rng.uniform(-0.1, 0.1)), float(at))
        times, seconds = exhale(rng, at + breath_in + 0.2)
        bubble_times.append(times)
        low = flutter(rng, loop.rate, seconds)
        loop.add(out, 0.3 * BUBBLES * np.stack([low, low]), float(at + breath_in + 0.2))
    # Every bubble of every breath, a millimetre to a centimetre, rising away.
    out += BUBBLES * bubble_clouds.scatter(loop, rng, np.concatenate(bubble_times), 0.001, 0.009, exponent=2.2,
                                           rise=(0.1, 0.5), level_db=8.0, sides=(-0.35, 0.35))
    # Water takes away what the air would bring, and the head muffles the rest.
    return space.muffle(out, loop, 2500, slope=1.5)
