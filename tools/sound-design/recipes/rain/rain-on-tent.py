"""雨打帐篷 rain on a tent: fabric drumming and low thumps, close and all around, with
bigger drips now and then.

The flysheet is large and slack: four panels (two sloping sides, the ends) of heavy
fabric at low tension, so their membrane modes start near ten hertz and crowd the low
hundreds. Drops (Marshall–Palmer sizes, a Poisson process following the rain's swells)
land all over them, each a dull thump of those modes and a soft, low pat where it
strikes. Now and then a big drop gathered on the branches above falls on the fly and
booms. Inside, the fabric walls absorb: a dry, close space; the rain on the ground
outside comes through as a muffled hiss.
"""
import numpy as np
from scipy import signal

from designer.units import drop_impacts, events, modulation, noise, panels, space

SECONDS = 75
SEED = 12
QUALITY = 4

RAIN_MM_H = 6.0
FLY = dict(tension_n_m=120.0, mass_kg_m2=0.09, loss=0.2)   # slack, heavy, soft
# Each panel: width, length (m), where it is heard (−1 left … 1 right), how near.
PANELS = [(2.2, 1.5, -0.9, 1.0), (2.2, 1.5, 0.9, 1.0), (1.3, 1.1, -0.2, 0.6), (1.3, 1.1, 0.3, 0.6)]
BRANCH_DRIPS_PER_S = 0.35
THUMP_GAIN, PAT_GAIN, OUTSIDE_GAIN = 0.012, 7.0, 0.1
SPRAY = 0.15


def rain_rate(loop, rng):
    return RAIN_MM_H * modulation.positive(modulation.wander(loop, rng, 0.006, 0.05, samples=2000), 0.35)


def membrane_modes(rng, width_m, length_m, low_hz=40, high_hz=450, count=36):
    """A slack panel's modes, f = (c/2)·√((m/a)² + (n/b)²) with c = √(T/σ): hundreds
    of them below a few hundred hertz, so a random few stand for the rest, each
    weighted by how many it stands for and by how well it radiates (a panel small
    against the wavelength radiates its low modes poorly, as (f/150)²)."""
    c = np.sqrt(FLY["tension_n_m"] / FLY["mass_kg_m2"])
    m, n = np.meshgrid(np.arange(1, 40), np.arange(1, 40), indexing="ij")
    f = c / 2 * np.sqrt((m / width_m) ** 2 + (n / length_m) ** 2)
    inside = np.flatnonzero((f >= low_hz) & (f <= high_hz))
    chosen = rng.choice(inside, min(count, inside.size), replace=False)
    weight = np.sqrt(inside.size / chosen.size) * np.minimum(1, (f.flat[chosen] / 150) ** 2)
    return f.flat[chosen], m.flat[chosen], n.flat[chosen], weight


def pat(rng, rate, centre_hz):
    """Where the drop strikes, the slack cloth gives: a soft, low pat, not a snap."""
    t = np.arange(int(0.03 * rate)) / rate
    contact = 1 - np.exp(-t / 0.0008)
    body = rng.standard_normal(t.size) * np.exp(-t / 0.007) * contact
    body = signal.sosfilt(signal.butter(2, [centre_hz / 1.4, centre_hz * 1.3], "bandpass", fs=rate, output="sos"), body)
    # The drop's own spray on the cloth, faint through it.
    spray = rng.standard_normal(t.size) * np.exp(-t / 0.001) * contact
    return body + SPRAY * signal.sosfilt(signal.butter(2, [2500, 7000], "bandpass", fs=rate, output="sos"), spray)


def branch_drips(loop, rng, rain):
    """Big drops shaken from the branches overhead, coming more as the rain swells."""
    rate = BRANCH_DRIPS_PER_S * modulation.stretch(rain / RAIN_MM_H, 1000) ** 1.5
    times = events.modulated(loop, rng, rate)
    return times, rng.uniform(5.0, 6.5, times.size)


def render(loop, rng):
    rain = rain_rate(loop, rng)
    thumps, pats = 0.0, loop.zeros(2)
    drip_times, drip_sizes = branch_drips(loop, rng, rain)
    drip_panel = rng.integers(0, len(PANELS), drip_times.size)
    for k, (width, length, side, near) in enumerate(PANELS):
        # Drops under a millimetre make no sound on slack cloth.
        times, sizes = drop_impacts.landings(loop, rng, rain, width * length, smallest_mm=1.0)
        times = np.concatenate([times, drip_times[drip_panel == k]])
        sizes = np.concatenate([sizes, drip_sizes[drip_panel == k]])
        blows = near * drop_impacts.momentum(sizes) / drop_impacts.momentum(2.0)
        freqs, m, n, radiating = membrane_modes(rng, width * rng.uniform(0.9, 1.1), length * rng.uniform(0.9, 1.1))
        x, y = rng.uniform(0, 1, times.size), rng.uniform(0, 1, times.size)
        pickups = np.outer([1 - 0.6 * side, 1 + 0.6 * side], radiating)
        thumps = thumps + panels.struck(loop, times, blows, panels.shapes(m, n, x, y), freqs,
                                        2.2 / (FLY["loss"] * freqs), pickups, rate=2000)
        # The pats are heard from where they land: the cloth by the head is a hand away,
        # its far corner a metre and a half.
        away = np.hypot(np.hypot((x - 0.5) * width, (y - 0.2) * length), 0.25)
        heard = blows * 0.25 / away
        # Pats from two parts of each panel, each its own: near a seam the cloth is
        # tauter, and no two panels are pitched alike.
        seam = rng.uniform(0, 1, times.size) < 0.3
        pitch = 650 * rng.uniform(0.8, 1.25)
        for part, tauter in [(seam, 1.4), (~seam, 1.0)]:
            sound = drop_impacts.heard(loop, times[part], heard[part], pat(rng, loop.rate, pitch * tauter))
            pats += space.pan(sound, side)
    fly = THUMP_GAIN * panels.to_loop_rate(loop, thumps, rate=2000) + PAT_GAIN * space.widen(loop, rng, pats, 0.5)
    outside = noise.band(loop, rng, 200, 3000, channels=2, slope_db_per_octave=-3)
    outside *= modulation.stretch(rain / RAIN_MM_H, loop.length)
    inside = space.room_response(loop.rate, rng, 0.08, predelay_s=0.002, early=6, early_span_s=0.006)
    return space.reverberate(loop, fly, inside, wet=0.2) + OUTSIDE_GAIN * outside
