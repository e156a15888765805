"""雨打伞面 rain on an umbrella: taut fabric just overhead, close and dense, with bigger
drips from the rim falling around.

Drops (Marshall–Palmer sizes, a Poisson process following the rain's swells) land on
the canopy's eight taut panels a hand's breadth above the head. Each blow snaps the
light fabric: a short, bright band-passed tick (its pitch set by the panel's tension)
with a breath of splash, over the panels' own quickly damped membrane modes. The water
runs to the ribs' tips and falls from them as big drops, about once a second from each
tip, splashing on the wet ground or plonking into puddles a metre or so around.
"""
import numpy as np
from scipy import signal

from designer.units import bubbles, drop_impacts, events, modulation, noise, panels, space

SECONDS = 60
SEED = 11
QUALITY = 4

RAIN_MM_H = 4.0
CANOPY_RADIUS_M = 0.5
RIBS = 8
BIG_DROP_MM = 2.5          # drops this big stand out of the patter
TICK_GAIN, BODY_GAIN = 1.0, 0.03   # the fabric's snap over its membrane modes
DRIP_GAIN = 0.5
AROUND_GAIN = 0.05                 # the rain on the street around
FABRIC = dict(tension_n_m=300.0, mass_kg_m2=0.07, loss=0.12)   # taut polyester, air-loaded


def rain_rate(loop, rng):
    return RAIN_MM_H * modulation.positive(modulation.wander(loop, rng, 0.008, 0.06, samples=2000), 0.3)


def membrane_modes(width_m, length_m, count=24):
    """A taut panel's lowest modes: f = (c/2)·√((m/a)² + (n/b)²), c = √(T/σ)."""
    c = np.sqrt(FABRIC["tension_n_m"] / FABRIC["mass_kg_m2"])
    m, n = np.meshgrid(np.arange(1, 12), np.arange(1, 12), indexing="ij")
    f = c / 2 * np.sqrt((m / width_m) ** 2 + (n / length_m) ** 2)
    order = np.argsort(f, axis=None)[:count]
    return f.flat[order], m.flat[order], n.flat[order]


def tick(rng, rate, centre_hz):
    """The fabric's snap under one drop: a few milliseconds of noise rung through the
    band its tension sets, with a shorter, brighter splash on top."""
    t = np.arange(int(0.012 * rate)) / rate
    contact = 1 - np.exp(-t / 0.0004)   # the drop spreads over the fabric in about D/v
    snap = rng.standard_normal(t.size) * np.exp(-t / 0.0018) * contact
    snap = signal.sosfilt(signal.butter(2, [centre_hz / 1.7, centre_hz * 1.5], "bandpass", fs=rate, output="sos"), snap)
    splash = rng.standard_normal(t.size) * np.exp(-t / 0.0007) * contact
    splash = signal.sosfilt(signal.butter(2, [4500, 10000], "bandpass", fs=rate, output="sos"), splash)
    return snap + 0.2 * splash


def rim_drip(rng, rate):
    """A big drop from a rib's tip landing a metre below: a splat on wet ground, and in a
    puddle the bubble it traps."""
    t = np.arange(int(0.04 * rate)) / rate
    splat = rng.standard_normal(t.size) * np.exp(-t / rng.uniform(0.003, 0.008))
    splat = signal.sosfilt(signal.butter(2, [600, 7000], "bandpass", fs=rate, output="sos"), splat)
    if rng.uniform() < 0.25:
        plonk = bubbles.bubble(rng.uniform(1.5e-3, 4e-3), rate, rise=rng.uniform(0.05, 0.2), amplitude=1.5)
        splat = np.concatenate([splat, np.zeros(max(0, plonk.size - splat.size))])
        splat[: plonk.size] += plonk
    return splat * rng.lognormal(0, 0.4)


def render(loop, rng):
    rain = rain_rate(loop, rng)
    panel_area = np.pi * CANOPY_RADIUS_M ** 2 / RIBS
    body, ticks = 0.0, loop.zeros(2)
    for k in range(RIBS):
        side = np.sin(2 * np.pi * (k + 0.5) / RIBS)     # where the panel lies, left to right
        times, sizes = drop_impacts.landings(loop, rng, rain, panel_area)
        blows = drop_impacts.momentum(sizes) / drop_impacts.momentum(2.0)
        # Near the rib or out in the panel's middle the fabric snaps at another pitch.
        centre = rng.uniform(2500, 4000)
        near_rib = rng.uniform(0, 1, times.size) < 0.4
        big = sizes >= BIG_DROP_MM
        for part, pitch in [(near_rib & ~big, 1.25), (~near_rib & ~big, 1.0)]:
            snaps = drop_impacts.heard(loop, times[part], blows[part], tick(rng, loop.rate, centre * pitch))
            ticks += space.pan(snaps, 0.4 * side)
        # The big drops are heard one by one: each snaps where it lands, its own.
        for at, blow in zip(times[big], blows[big]):
            snap = tick(rng, loop.rate, centre * rng.uniform(0.8, 1.2)) * blow
            loop.add(ticks, space.pan(snap, 0.4 * side + rng.uniform(-0.1, 0.1)), float(at))
        if k % 2 == 0:   # the panels' membrane modes, two panels a pass
            freqs, m, n = membrane_modes(0.32 * rng.uniform(0.9, 1.1), 0.45 * rng.uniform(0.9, 1.1))
            x, y = rng.uniform(0, 1, times.size), rng.uniform(0, 1, times.size)
            radiating = np.where((m % 2 == 1) & (n % 2 == 1), 1.0, 0.3)
            pickups = np.outer([1 - 0.4 * side, 1 + 0.4 * side], radiating)
            body = body + panels.struck(loop, times, 2 * blows, panels.shapes(m, n, x, y), freqs,
                                        2.2 / (FABRIC["loss"] * freqs), pickups)
    canopy = TICK_GAIN * ticks + BODY_GAIN * panels.to_loop_rate(loop, body)

    drips = loop.zeros(2)
    for k in range(RIBS):
        angle = 2 * np.pi * (k + rng.uniform(0.3, 0.7)) / RIBS
        for at in events.spaced(loop, rng, 0.5, 1.6):
            drop = space.air(rim_drip(rng, loop.rate), loop.rate, rng.uniform(1.2, 1.8))
            loop.add(drips, space.pan(drop, 0.85 * np.sin(angle)), float(at))

    around = space.widen(loop, rng, noise.band(loop, rng, 300, 9000, slope_db_per_octave=-3), 0.5)
    around *= modulation.stretch(rain / RAIN_MM_H, loop.length)
    street = space.room_response(loop.rate, rng, 0.6, predelay_s=0.008)
    return space.reverberate(loop, canopy + DRIP_GAIN * drips, street, wet=0.12) + AROUND_GAIN * around

