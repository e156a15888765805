"""水滴 water drops: single drips in a cave, into pools and onto stone.

Each drip falls from its own place in the roof, every few seconds but never on time.
A drop into a pool strikes the surface with a click, and the crater it opens pinches
off a bubble that rings at its Minnaert pitch, rising fast as it surfaces: the "plink".
A drop onto wet stone only splashes: a short bright tick. The cave's rock walls return
every drip for seconds, the highs dying sooner than the lows, and many more drips
further in the cave blur into a soft reverberant wash between the near ones.
"""
import functools

import numpy as np
from scipy import signal

from designer.units import bubbles, events, noise, space

SECONDS = 76
SEED = 5
QUALITY = 4


def click(rng, rate, seconds, low_hz, high_hz):
    """A splash's impact: a few milliseconds of band-limited noise, falling at once."""
    n = max(8, int(seconds * rate))
    burst = rng.standard_normal(n) * np.exp(-np.arange(n) / (n / 5))
    padded = np.concatenate([burst, np.zeros(n * 4)])
    return signal.sosfilt(_band(round(low_hz, -2), round(high_hz, -2), rate), padded)


@functools.lru_cache(maxsize=None)
def _band(low_hz, high_hz, rate):
    return signal.butter(2, [low_hz, high_hz], btype="bandpass", fs=rate, output="sos")


def drip_into_water(rng, rate, radius_m):
    """The impact's click, then after the crater closes the bubble's rising tone; often
    the jet the crater throws up drops back a moment later and pinches off a second,
    smaller bubble."""
    impact = 0.35 * click(rng, rate, rng.uniform(0.001, 0.003), 800, 9000)
    tone = bubbles.bubble(radius_m, rate, rise=rng.uniform(0.1, 0.6), amplitude=1.0)
    gap = int(rng.uniform(0.004, 0.015) * rate)
    out = np.zeros(gap + int(0.15 * rate) + tone.size)
    out[: impact.size] += impact
    out[gap:gap + tone.size] += tone
    if rng.uniform() < 0.6:
        echo = bubbles.bubble(radius_m * rng.uniform(0.3, 0.7), rate, rise=rng.uniform(0.1, 0.6),
                              amplitude=rng.uniform(0.2, 0.6))
        at = gap + int(rng.uniform(0.03, 0.12) * rate)
        out[at:at + echo.size] += echo[: out.size - at]
    return out


def drip_onto_stone(rng, rate):
    """Water splashing on rock: the drop strikes, then its spray lands as a few smaller
    ticks over the next milliseconds; bright, and no tone."""
    splash = np.zeros(int(0.03 * rate))
    for k in range(1 + rng.poisson(2.5)):
        tick = rng.uniform(0.15, 0.5) if k else 1.0
        tick *= click(rng, rate, rng.uniform(0.0015, 0.005), rng.uniform(1800, 3500), rng.uniform(8000, 12000))
        at = 0 if k == 0 else int(rng.uniform(0.002, 0.02) * rate)
        n = min(tick.size, splash.size - at)
        splash[at:at + n] += tick[:n]
    return 0.8 * splash


def reflections(rng, rate, count=6, within_s=0.06):
    """The first echoes a place in the cave sends back, from the walls nearest it: a few
    delayed, weaker copies (as a short response to convolve with)."""
    response = np.zeros(int(within_s * rate) + 1)
    response[0] = 1.0
    at = rng.integers(int(0.004 * rate), response.size, count)
    np.add.at(response, at, rng.uniform(0.15, 0.5, count) * rng.choice([-1, 1], count))
    return response


def dripping_place(loop, rng, into_pool, dry, send):
    """One place in the roof, dripping every few seconds but never on time, into a pool
    or onto stone, from its own side and distance: heard directly (into `dry`) and, with
    the first echoes of the walls round that place, into the cave (`send`)."""
    side, distance = rng.uniform(-0.9, 0.9), rng.uniform(1.5, 10.0)
    # The pool's depth and the drop's size set the bubbles' size, the same drip to drip
    # within a spread.
    radius = rng.uniform(1.2e-3, 3.5e-3)
    period = rng.uniform(3.5, 11.0)
    echoes = reflections(rng, loop.rate)
    for at in events.spaced(loop, rng, period * 0.55, period * 1.45):
        if into_pool and rng.uniform() < 0.85:
            drip = drip_into_water(rng, loop.rate, radius * rng.lognormal(0, 0.2))
        else:
            drip = drip_onto_stone(rng, loop.rate)
        drip *= rng.uniform(0.6, 1.0)
        loop.add(dry, space.pan(space.air(drip, loop.rate, distance), side), float(at))
        loop.add(send, space.pan(signal.oaconvolve(drip, echoes), side * 0.6), float(at))


def far_drips(loop, rng, per_second, dry, send):
    """Drips from all over the rest of the cave, each faint and far, heard mostly
    through the rock's reverberation: a soft wash of plinks between the near ones."""
    for at in events.poisson(loop, rng, per_second):
        drip = drip_into_water(rng, loop.rate, np.exp(rng.uniform(np.log(1e-3), np.log(4e-3))))
        drip *= rng.uniform(0.3, 1.0)
        side = rng.uniform(-1, 1)
        loop.add(dry, space.pan(space.air(drip, loop.rate, rng.uniform(12, 30)), side), float(at))
        loop.add(send, space.pan(drip, side * 0.6), float(at))


def render(loop, rng):
    dry, send = loop.zeros(2), loop.zeros(2)
    for into_pool in [True, True, True, False, True]:
        dripping_place(loop, rng, into_pool, dry, send)
    # As much sound over a few seconds as the near drips, spread thin: each near drip
    # stands some 20 dB above it.
    far_drips(loop, rng, 6.0, dry, send)
    cave = space.room_response(loop.rate, rng, 3.3, bright_rt60_s=0.9, predelay_s=0.03, early=8, early_span_s=0.15)
    # The still air of the cave: barely there, it keeps the silence from being digital.
    air = noise.coloured(loop, rng, -6.0, channels=2, low_hz=30, high_hz=3000)
    return dry + space.reverberate(loop, send, cave, 0.12, dry_gain=0.0) + 0.0004 * air
