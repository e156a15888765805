"""雨打窗户 rain on a window: bright little ticks on the glass, trickles running down, heard
from inside the room with the rain outside muffled by the pane.

The window is two small panes of 4 mm glass, each a plate held at its edges whose bending
modes lie where the plate's equation puts them; a drop striking a pane excites each mode
by its shape at the point it lands and by how briefly it presses (its diameter over its
speed), and the modes above the glass's coincidence frequency (about 3 kHz) radiate
best: a short, bright, glassy tick. Wind drives a share of the drops (5 mm/h,
Marshall–Palmer) onto the glass. Now and then a rivulet runs down a pane, its water
ticking at the point it has reached. The rain beyond the glass comes through as the
mass law lets it: lows more than highs. The room answers briefly.
"""
import numpy as np

from designer.units import events, modulation, noise, rainfall, scatter, space

SECONDS = 62
SEED = 31
QUALITY = 4
RATE_MM_H = 5.0
ROOM = 0.12                  # the room's answer beside the glass heard directly
OUTSIDE = 0.06               # the muffled rain beyond the glass, beside the ticks on it
WIND_SHARE = 0.04            # of the rain falling past, the part the wind throws at the glass

# Two panes (width, height in m), left and right of the window's middle bar.
PANES = [dict(size=(0.45, 0.60), side=-0.3), dict(size=(0.47, 0.58), side=0.3)]
GLASS_M = 0.004
LOSS_FACTOR = 0.015          # glass in its putty: how fast its modes lose their ring
LOWEST_MODE_HZ = 900.0
HIGHEST_MODE_HZ = 9000.0
RIVULETS_PER_SECOND = 0.22
RIVULET_TICKS_PER_S = 28     # the running water's little strikes as it gathers droplets
RIVULET_DROP_MM = 0.4        # how big the droplets it gathers are
RIVULET_HISS = 0.012         # its faint wet sliding, beside the ticks
PRESS_SHARE = 2.5            # the drop's force peaks in its contact time over this
SPLASH = 0.4                 # the water's own splash beside the glass's ring


def pane_modes(width_m, height_m):
    """The bending modes of a plate held at its edges: frequencies (Hz) and mode numbers,
    f_mn = (π/2)·√(D/ρh)·((m/a)² + (n/b)²), for glass (E = 70 GPa, ρ = 2500 kg/m³)."""
    stiffness = 70e9 * GLASS_M ** 3 / (12 * (1 - 0.22 ** 2))
    m, n = np.meshgrid(np.arange(1, 60), np.arange(1, 60))
    hz = np.pi / 2 * np.sqrt(stiffness / (2500 * GLASS_M)) * ((m / width_m) ** 2 + (n / height_m) ** 2)
    keep = (hz >= LOWEST_MODE_HZ) & (hz <= HIGHEST_MODE_HZ)
    return hz[keep], m[keep], n[keep]


def strike_weights(hz, m, n, pane, x, y, diameter_mm, force):
    """How much each drop (at x, y across the pane) gives each mode: the mode's shape
    there, the spectrum of the drop's press at the mode's frequency, and how well the
    mode radiates (rising to coincidence near 3 kHz). A drop's force peaks sharply, in
    a fraction of its contact time, so its press is a half-sine of that length."""
    width, height = pane["size"]
    shape = np.sin(np.pi * np.outer(x / width, m)) * np.sin(np.pi * np.outer(y / height, n))
    ft = np.outer(rainfall.contact_s(diameter_mm) / PRESS_SHARE, hz)
    press = np.abs(np.cos(np.pi * ft) / np.maximum(np.abs(1 - 4 * ft ** 2), 1e-3))
    radiation = np.minimum(1.0, np.sqrt(hz / 3000.0))
    return shape * press * radiation * force[:, None]


def rivulets(loop, rng, pane):
    """Rivulets running down the pane: for each, when it ticks, where its head is, how
    hard, and the level of its faint wet hiss."""
    width, height = pane["size"]
    times, xs, ys, forces = [], [], [], []
    hiss = loop.zeros()
    for start in events.poisson(loop, rng, RIVULETS_PER_SECOND / len(PANES)):
        lasting = rng.uniform(1.0, 3.5)
        ticks = np.sort(rng.uniform(0, lasting, rng.poisson(RIVULET_TICKS_PER_S * lasting)))
        progress = ticks / lasting
        times.append(start + ticks)
        xs.append(rng.uniform(0.1, 0.9) * width + rng.normal(0, 0.004, ticks.size))
        ys.append(height * (0.9 - 0.8 * progress))
        forces.append(0.25 * np.sin(np.pi * progress) * rng.uniform(0.3, 1.0, ticks.size))
        swell = np.hanning(loop.samples(lasting))
        loop.add(hiss, swell * rng.uniform(0.5, 1.0), float(start))
    if not times:
        return np.zeros(0), np.zeros(0), np.zeros(0), np.zeros(0), hiss
    return np.concatenate(times) % loop.seconds, np.concatenate(xs), np.concatenate(ys), np.concatenate(forces), hiss


def pane_sound(loop, rng, pane):
    """One pane's ticks and trickles, as a stereo pair from its side of the window."""
    hz, m, n = pane_modes(*pane["size"])
    width, height = pane["size"]
    per_second = rainfall.impacts_per_m2_s(RATE_MM_H, 0.8) * width * height * WIND_SHARE
    at = events.poisson(loop, rng, per_second)
    d = rainfall.landing_diameters(rng, at.size, RATE_MM_H, 0.8)
    x, y = rng.uniform(0, width, at.size), rng.uniform(0, height, at.size)
    run_at, run_x, run_y, run_force, hiss = rivulets(loop, rng, pane)
    at = np.concatenate([at, run_at])
    # How each mode reaches the listener in the room: its own strength and sign, from
    # the way its pattern of humps radiates (the same for every drop on this pane).
    pickup = rng.choice([-1.0, 1.0], hz.size) * rng.rayleigh(1.0, hz.size)
    weights = pickup * np.concatenate([
        strike_weights(hz, m, n, pane, x, y, d, rainfall.strength(d)),
        strike_weights(hz, m, n, pane, run_x, run_y, np.full(run_at.size, RIVULET_DROP_MM), run_force)])
    decays = 2.2 / (hz * LOSS_FACTOR)
    width_samples = loop.samples(decays.max())
    rings = scatter.modal(weights, hz, decays, width_samples, loop.rate) / np.sqrt(hz.size)
    # The water's own splash on the glass: a fraction of a millisecond of spray.
    short = loop.samples(0.004)
    splash = scatter.shaped_noise(rng, at.size, short, loop.rate,
                                  lambda f: 1 / (1 + (f / 6000 - 6000 / np.maximum(f, 1)) ** 2))
    splash *= scatter.envelope(short, loop.rate, 5e-5, 3e-4) * np.abs(rings).max(axis=1, keepdims=True)
    starts = (at * loop.rate).astype(int)
    mono = scatter.lay(loop.length, starts, rings) + SPLASH * scatter.lay(loop.length, starts, splash)
    wet = noise.band(loop, rng, 3000, 9000) * hiss
    return space.pan(mono + RIVULET_HISS * wet, pane["side"])


def render(loop, rng):
    glass = sum(pane_sound(loop, rng, pane) for pane in PANES)
    # The rain outside, through the pane: the mass law takes 6 dB an octave off above
    # the lows, so it reaches the room as a soft, dark wash, from the window as one source.
    outside = noise.band(loop, rng, 120, 14000, slope_db_per_octave=-3.0)
    outside *= modulation.positive(modulation.wander(loop, rng, 0.02, 0.12), 0.2)
    outside = space.muffle(outside, loop, 500.0, slope=1.0)
    room = space.room_response(loop.rate, rng, 0.45, predelay_s=0.004, early_span_s=0.02)
    return space.reverberate(loop, glass, room, wet=ROOM) + OUTSIDE * np.stack([outside, outside])
