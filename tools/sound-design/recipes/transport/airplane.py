"""飞机 airplane: a window seat in an airliner's cabin at cruise.

At cruise most of what is heard is the boundary layer: air rushing over the fuselage at
some 250 m/s, its turbulence pressing on the skin, which passes it inside as a steady
broadband roar weighted to the lows (loudest from about 100 to 500 Hz, falling steeply
above a kilohertz), a little brighter on the window's side. The engines under the wings
are behind and far: the fan's shaft turns about 82 times a second, and its tone and
harmonics hum faintly, the two engines a tenth of a hertz apart so that their hum
throbs slowly; the fan's blade-passing tone (24 blades: near 2 kHz) whines fainter
still. The air conditioning hisses from the vents. The air is smooth, with now and then
a slight bump the roar swells with, and now and then the seat-belt sign's chime.
"""
import numpy as np
from scipy import signal

from designer.units import announcer, modulation, noise, space

SECONDS = 90
SEED = 21
QUALITY = 5

# The two engines' fan shafts (Hz), a tenth of a hertz apart: their hum throbs every
# ten seconds, their blade-passing whines 2.4 times a second.
SHAFT_HZ = (82.0, 82.1)
BLADES = 24
CHIMES_AT = (17.0, 61.5)


def roar(loop, rng):
    """The boundary layer through the skin: low-weighted broadband noise, the window's
    side (left) a little brighter, the two ears apart as in a diffuse field."""
    def shape(f):
        f = np.maximum(f, 1.0)
        body = noise.smooth_band(f, 70, 600, order=1) * (f / 300) ** -0.2
        above = 1 / np.sqrt(1 + (f / 1200) ** 4)   # the skin and the lining take the highs
        return body * (0.35 + 0.65 * above)
    pair = noise.spectral(loop, rng, shape, channels=2)
    window = noise.band(loop, rng, 800, 6000, slope_db_per_octave=-6)
    pair[0] += 0.12 * window
    return pair


def engines(loop, rng):
    """The fan shafts' hum (each engine its own, a little apart, so they throb together)
    and the fan's blade-passing whine, from behind the left and the right wing. Each
    shaft's speed wanders by a few hundredths of a per cent as the engine holds its
    thrust; every harmonic follows it."""
    out = loop.zeros(2)
    for side, shaft in zip((-0.6, 0.6), SHAFT_HZ):
        hz = shaft * (1 + 0.0004 * modulation.stretch(modulation.wander(loop, rng, 0.02, 0.3, loop.length // 480),
                                                      loop.length))
        cycles = hz.sum() / loop.rate
        hz *= round(cycles) / cycles  # whole turns round the loop, so every harmonic closes
        phase = 2 * np.pi * np.cumsum(hz) / loop.rate
        hum = sum(level * np.sin(harmonic * phase + rng.uniform(0, 2 * np.pi))
                  for harmonic, level in [(1, 1.0), (2, 0.45), (3, 0.2), (BLADES, 0.3), (2 * BLADES, 0.1)])
        out += space.pan(hum, side)
    return out


def render(loop, rng):
    # Smooth air with a bump now and then: the roar swells by a decibel or so.
    bumps = modulation.positive(modulation.wander(loop, rng, 0.03, 0.3), 0.05)
    out = bumps * roar(loop, rng) + 0.45 * engines(loop, rng)
    # The packs' air from the vents overhead.
    out += 0.025 * noise.band(loop, rng, 1500, 9000, channels=2, slope_db_per_octave=-3)
    # The seat-belt sign: one soft chime from the loudspeaker overhead, ringing in the cabin.
    cabin = space.room_response(loop.rate, rng, 0.35, bright_rt60_s=0.15, predelay_s=0.004, early=8,
                                early_span_s=0.012)
    for at in CHIMES_AT:
        ding = announcer.chime(rng, loop.rate, (1046.5,), ring_s=2.5)
        pair = np.stack([signal.fftconvolve(ding, cabin[c])[: ding.size] for c in range(2)])
        loop.add(out, 1.2 * (pair + space.pan(ding, 0.1)), float(at))
    return out
