"""划艇 rowing boat: rowing at an easy pace across a calm lake, heard from the boat.

Every three and a half seconds or so the two oars, one each side, take a stroke. At the
catch each blade drops into the water with a soft plunge that traps air, a burst of
bubbles ringing at their Minnaert pitches; through the drive the blade pulls a swirl
past it, its tip vortex gurgling with a few larger bubbles, while the oar groans in its
lock (stick-slip of wood on metal under the load) and clunks as it turns; at the
release the blade lifts out with a little splash and, swung forward over the water,
drips: a trail of single drops plinking into the lake, ever fewer. The boat surges
with each drive and glides between: the water along the hull hisses and chuckles with
its speed, and the bow's own small waves slap the planks. Around, the lake is quiet: a
faint air, the far shore returning the splashes.
"""
import numpy as np
from scipy import signal

from designer.units import bubbles, friction, hull, modal, modulation, noise, space

SECONDS = 64
SEED = 8
QUALITY = 4

STROKE_S = 3.5        # an easy pace: some 17 strokes a minute
DRIVE_S = 0.9         # the blade in the water
OARS = (-0.75, 0.75)  # port and starboard
GRID_HZ = 100         # the boat's speed is worked out at this rate
CRUISE_M_S = 1.6


def stroke_times(loop, rng):
    """The catches round the loop: a steady pace, each stroke off by a few per cent, the
    gaps scaled so the last one closes the circle like any other."""
    count = int(round(loop.seconds / STROKE_S))
    gaps = STROKE_S * (1 + 0.05 * rng.standard_normal(count))
    gaps *= loop.seconds / gaps.sum()
    return (rng.uniform(0, loop.seconds) + np.cumsum(gaps)) % loop.seconds


def boat_speed(loop, catches):
    """The boat's speed through the water on a grid: each drive pushes it (a smooth pull
    over the drive) and the water's drag, as speed², slows it through the glide. Run
    twice round the circle, so the speed at the seam is the one the end leaves."""
    n = int(loop.seconds * GRID_HZ)
    t = np.arange(n) / GRID_HZ
    pull = np.zeros(n)
    for at in catches:
        into = (t - at) % loop.seconds
        pull += np.where(into < DRIVE_S, np.sin(np.pi * into / DRIVE_S) ** 2, 0.0)
    drag = 0.2
    thrust = drag * CRUISE_M_S ** 2 * STROKE_S / (DRIVE_S / 2)
    speed = np.full(n, CRUISE_M_S)
    v = CRUISE_M_S
    for _ in range(2):
        for i in range(n):
            v += (thrust * pull[i] - drag * v * v) / GRID_HZ
            speed[i] = v
    return speed


def plunge(rng, rate):
    """The blade's catch: its face slapping the surface (a soft, low splash), then the air
    it drags under breaking into bubbles over a sixth of a second. Mono."""
    n = int(0.05 * rate)
    slap = rng.standard_normal(n) * np.exp(-np.arange(n) / (n / 4))
    slap = signal.sosfilt(signal.butter(2, [120, 1600], btype="bandpass", fs=rate, output="sos"), slap)
    out = np.zeros(int(0.5 * rate))
    out[:n] += 0.6 * slap / np.abs(slap).max()
    for at in np.sort(rng.exponential(0.05, int(rng.integers(14, 28)))):
        if at > 0.3:
            continue
        radius = bubbles.radii(rng, 1, 0.0012, 0.007)[0]
        ring = bubbles.bubble(radius, rate, rise=rng.uniform(0.0, 0.25)) * rng.uniform(0.2, 0.6)
        start = int(at * rate)
        out[start:start + ring.size] += ring[: out.size - start]
    return out


def swirl(rng, rate):
    """The drive: water swirling past the blade, a soft rush swelling and fading with the
    pull, and the tip vortex's gurgle of a few large bubbles."""
    n = int(DRIVE_S * rate)
    rush = signal.sosfilt(signal.butter(2, [150, 1100], btype="bandpass", fs=rate, output="sos"),
                          rng.standard_normal(n)) * np.sin(np.pi * np.arange(n) / n) ** 2
    out = np.concatenate([0.5 * rush / (np.std(rush) or 1.0), np.zeros(int(0.3 * rate))])
    for at in np.sort(rng.uniform(0.1, DRIVE_S, int(rng.integers(3, 9)))):
        ring = bubbles.bubble(rng.uniform(0.004, 0.01), rate, rise=rng.uniform(0.2, 0.5)) * rng.uniform(0.3, 0.8)
        start = int(at * rate)
        out[start:start + ring.size] += ring[: out.size - start]
    return out


def drips(rng, rate):
    """The blade lifted out and swung forward: a little splash, then drops running off
    it, at first close together, then fewer, each a plink: the crater's bubble rising
    in pitch as it closes, after the drop's faint tick."""
    out = np.zeros(int(2.2 * rate))
    for at in np.sort(rng.uniform(0, 0.08, int(rng.integers(5, 12)))):
        ring = bubbles.bubble(rng.uniform(0.0007, 0.002), rate, rise=rng.uniform(0.1, 0.4)) * rng.uniform(0.15, 0.4)
        out[int(at * rate):int(at * rate) + ring.size] += ring
    at = 0.1
    while at < 1.9:
        plink = bubbles.bubble(rng.uniform(0.0009, 0.0024), rate, rise=rng.uniform(0.5, 1.3), amplitude=1.0)
        tick = np.convolve(rng.standard_normal(48) * np.exp(-np.arange(48) / 10), np.ones(5) / 5) * 0.2
        gain = rng.uniform(0.15, 0.45) * np.exp(-at / 1.4)
        start = int(at * rate)
        out[start:start + tick.size] += gain * tick
        lag = int(rng.uniform(0.004, 0.012) * rate)
        out[start + lag:start + lag + plink.size] += gain * plink[: out.size - start - lag]
        at += rng.exponential(0.06 + 0.15 * at)
    return out


def oarlock(rng, rate):
    """The oar in its lock through one stroke: a clunk as the blade squares for the catch,
    a groan under the drive's load, a clunk as it feathers at the release."""
    out = np.zeros(int((DRIVE_S + 0.4) * rate))
    for at in (0.0, DRIVE_S):
        clunk = modal.strike(modal.modes(rng.uniform(600, 900) * np.array([1, 2.4, 4.3]), [0.04, 0.025, 0.015],
                                         [1.0, 0.5, 0.25], rate, 0.06, rng), rate, 0.001)
        out[int(at * rate):int(at * rate) + clunk.size] += rng.uniform(0.2, 0.4) * clunk
    if rng.uniform() < 0.75:
        start = rng.uniform(0.1, 0.3)
        groan = friction.creak(rng, rate, rng.uniform(0.3, DRIVE_S - start),
                               (rng.uniform(60, 110), rng.uniform(90, 170)),
                               rng.uniform(450, 800) * np.array([1, 2.2, 3.7]), 0.02, jitter=0.12)
        out[int(start * rate):int(start * rate) + groan.size] += rng.uniform(0.35, 0.7) * groan
    return out


def render(loop, rng):
    out = loop.zeros(2)
    catches = stroke_times(loop, rng)
    for at in catches:
        for side in OARS:
            # The two hands never quite together.
            when = at + rng.normal(0, 0.02)
            loop.add(out, space.pan(plunge(rng, loop.rate), side), float(when))
            loop.add(out, space.pan(0.07 * swirl(rng, loop.rate), side * 0.9), float(when + 0.05))
            loop.add(out, space.pan(drips(rng, loop.rate), side * 0.95), float(when + DRIVE_S))
            loop.add(out, space.pan(oarlock(rng, loop.rate), side * 0.6), float(when - 0.05))

    speed = boat_speed(loop, catches)
    out += hull.wash(loop, rng, speed, CRUISE_M_S, bubbles_per_s=25, chuckle=0.4) * 0.012
    # The bow dips at each drive and its little waves slap the planks.
    out += 0.2 * hull.slaps(loop, rng, 0.35, 170.0, sides=(-0.5, 0.5))

    # The far shore some 60 m off returns the splashes; the air over the lake is faint.
    shore = space.room_response(loop.rate, rng, 1.4, bright_rt60_s=0.5, predelay_s=0.18, early=5, early_span_s=0.3)
    out = space.reverberate(loop, out, shore, wet=0.12)
    air = noise.coloured(loop, rng, -5, channels=2, low_hz=60, high_hz=6000)
    air *= modulation.positive(modulation.wander(loop, rng, 0.02, 0.2), 0.3)
    return out + 0.0025 * air
