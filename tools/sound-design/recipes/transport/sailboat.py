"""帆船 sailboat: on deck of a small yacht sailing close-hauled in a fresh breeze.

The wind comes in gusts over the deck, roaring past the ears, and the shrouds (steel
wires a few millimetres thick) sing faintly with it, their pitch rising with each gust
(vortex shedding, f ≈ 0.2·U/d). The boat's speed follows the wind a little behind it:
the water along the hull hisses and chuckles with the bubbles its bow wave traps, and
each swell the boat climbs meets the bow with a slap and a rush of spray. As the boat
rolls off a wave, a halyard's shackle clinks on the hollow aluminium mast, ringing at
the tube's modes, and the sheets groan on their winches and blocks as a gust loads them
(stick-slip of rope on metal and wood). Now and then the sail's leech flutters, a
rapid drumming of cloth whose rate rises with the wind, when a gust eases or the helm
lets her point too high.
"""
import numpy as np
from scipy import signal

from designer.units import aeolian, events, friction, hull, modal, modulation, noise, space

SECONDS = 70
SEED = 13
QUALITY = 4

WIND_M_S = 8.0          # a fresh breeze over the deck
SHROUD_M = 0.006        # the shrouds' diameter: they sing near 270 Hz at 8 m/s
CRUISE_M_S = 2.6        # five knots through the water
SWELL_S = (4.0, 7.0)    # the boat meets a swell every few seconds
CURVE_HZ = 200          # the wind and the boat's speed are worked out at this rate
# The mast, a free aluminium tube: its bending modes (free–free beam ratios) from the
# shackle's tap.
MAST_RATIOS = np.array([1.0, 2.756, 5.404, 8.933])


def wind_speed(loop, rng):
    """The wind over the deck (m/s) on the curve grid: gusts of 10–40 s and quicker
    swirls, never lulling to nothing."""
    n = int(loop.seconds * CURVE_HZ)
    gusts = modulation.wander(loop, rng, 0.02, 0.12, n)
    swirls = modulation.wander(loop, rng, 0.15, 0.8, n)
    return WIND_M_S * np.exp(0.22 * gusts + 0.08 * swirls)


def follow(curve, lag_s):
    """A curve as something with inertia follows it: a one-pole smoothing run twice
    round the circle, so it closes on itself."""
    a = np.exp(-1 / (lag_s * CURVE_HZ))
    out = np.empty_like(curve)
    y = curve.mean()
    for _ in range(2):
        for i, x in enumerate(curve):
            y = a * y + (1 - a) * x
            out[i] = y
    return out


def clink(rng, rate, strength):
    """A shackle tapping the mast: a hard little strike on the tube, ringing its modes
    for a moment; now and then it bounces and taps again."""
    f0 = rng.uniform(900, 1400)
    out = np.zeros(int(0.8 * rate))
    at = 0
    for bounce in range(1 + (rng.uniform() < 0.4)):
        ring = modal.strike(modal.modes(f0 * MAST_RATIOS, [0.5, 0.3, 0.15, 0.08], [0.6, 1.0, 0.5, 0.2], rate, 0.6,
                                        rng), rate, 0.0002)
        out[at:at + ring.size] += strength * ring[: out.size - at] * 0.4 ** bounce
        at += int(rng.uniform(0.06, 0.14) * rate)
    return out


def flutter(loop, rng, wind):
    """The leech drumming: cloth snapping back and forth at a rate that rises with the
    wind (about 12 a second in this breeze), each snap a little burst of rustle, in
    spells of a few seconds when the sail luffs. Stereo, from the sail above."""
    n = loop.length
    hz = modulation.stretch(12.0 * wind / WIND_M_S, n)
    phase = 2 * np.pi * np.cumsum(hz) / loop.rate
    snaps = np.maximum(np.cos(phase), 0.0) ** 6
    spells = np.zeros(n)
    t = loop.times()
    for at in events.spaced(loop, rng, 14, 30):
        length = rng.uniform(2.0, 6.0)
        into = (t - at) % loop.seconds
        spells += np.where(into < length, np.sin(np.pi * into / length) ** 2, 0.0) * rng.uniform(0.5, 1.0)
    cloth = noise.band(loop, rng, 250, 6000, channels=2, slope_db_per_octave=-3)
    return cloth * snaps * spells


def spray(rng, rate):
    """The bow's spray thrown up and falling back: a rush of fine splashes over half a
    second, crackling (its level jumping drop by drop), wide across the bow."""
    n = int(rng.uniform(0.4, 0.8) * rate)
    t = np.arange(n) / rate
    shape = (1 - np.exp(-t / 0.03)) * np.exp(-t / (n / rate / 3))
    crackle = np.exp(0.8 * rng.standard_normal((2, n // 96 + 1))).repeat(96, axis=1)[:, :n]
    sos = signal.butter(2, [1200, 9000], btype="bandpass", fs=rate, output="sos")
    return signal.sosfilt(sos, rng.standard_normal((2, n)) * crackle, axis=-1) * shape


def render(loop, rng):
    wind = wind_speed(loop, rng)
    n = loop.length
    gust = modulation.stretch(wind / WIND_M_S, n)

    # The wind past the ears: its roar as the speed³ in power (a dipole's U⁶ in the
    # eddies is too steep for air moving past a head); both ears apart.
    roar = noise.coloured(loop, rng, -4, channels=2, low_hz=60, high_hz=8000) * gust ** 1.5
    # The shrouds' song, gliding with the gusts.
    song = aeolian.tone(loop, rng, aeolian.shedding_hz(wind, SHROUD_M), 12.0, purity=0.5)
    out = 0.22 * roar + 0.05 * space.pan(song * gust ** 2, -0.3) + 0.04 * space.pan(
        aeolian.tone(loop, rng, aeolian.shedding_hz(wind, SHROUD_M * 1.35), 10.0, purity=0.4) * gust ** 2, 0.4)

    # The boat gathers speed a few seconds after a gust; the hull's water follows.
    speed = CRUISE_M_S * follow((wind / WIND_M_S) ** 0.7, 4.0)
    out += 0.3 * hull.wash(loop, rng, speed, CRUISE_M_S, bubbles_per_s=90, chuckle=2.5, sides=(-0.9, 0.9))

    # The swells: the bow slapping into each and its spray, then the roll that swings
    # the halyards against the mast.
    for at in events.spaced(loop, rng, *SWELL_S):
        hit = rng.uniform(0.5, 1.0)
        loop.add(out, space.pan(1.2 * hit * hull.slap(rng, loop.rate, rng.uniform(120, 180)), rng.uniform(-0.3, 0.3)),
                 float(at))
        loop.add(out, 0.5 * hit * spray(rng, loop.rate), float(at + 0.03))
        if rng.uniform() < 0.65:
            for k in range(int(rng.integers(1, 3))):
                loop.add(out, space.pan(clink(rng, loop.rate, rng.uniform(0.4, 1.2)), rng.uniform(-0.5, -0.1)),
                         float(at + rng.uniform(0.4, 1.6)))

    # Sheets and blocks groaning as the gusts load them: more often as the wind rises.
    rising = np.maximum(np.gradient(follow(wind, 0.5)) * CURVE_HZ, 0.0)
    for at in events.modulated(loop, rng, 0.05 + 0.5 * rising / (rising.mean() or 1.0) * 0.3):
        groan = friction.creak(rng, loop.rate, rng.uniform(0.2, 0.9), (rng.uniform(35, 80), rng.uniform(60, 140)),
                               rng.uniform(450, 1100) * np.array([1, 2.3, 4.1]), 0.025, jitter=0.15)
        loop.add(out, space.pan(5.0 * rng.uniform(0.4, 1.0) * groan, rng.uniform(-0.8, 0.8)), float(at))

    out += 1.0 * flutter(loop, rng, wind)
    return out
