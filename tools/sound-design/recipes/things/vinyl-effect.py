"""黑胶杂音 vinyl effect: a worn record turning at 33⅓ rpm between tracks: the groove's soft
hiss, crackle, a few pops, and a scratch that comes round once a turn.

A magnetic cartridge answers the stylus's velocity, and the preamplifier undoes the
cutting curve (the RIAA playback curve: poles at 50 Hz and 2122 Hz, a zero at 500 Hz), so
everything the groove carries reaches the ear through it. The groove wall's roughness is
a steady noise in velocity, hiss once equalised. Dust in the groove knocks the stylus:
each particle a bump of some tens of microseconds, felt by the cartridge as its
derivative, mostly on one wall (one side), most faint and a few loud; larger grit and
scuffs give slower, louder pops. The stylus moves inward along the spiral, so every turn
plays new groove and new dust, but a radial scratch crosses every groove at one angle:
once a turn, every 1.8 s, the stylus drops over its two edges and rattles briefly,
never twice quite alike. The loop is a whole number of turns; the preamplifier hums
faintly at the mains.
"""
import numpy as np
from scipy import signal

from designer.units import filters, machines, modulation, noise, scatter

SECONDS = 64.8
SEED = 33
QUALITY = 5

TURN_S = 60 / (100 / 3)        # 33⅓ rpm: 1.8 s a turn
CRACKLE_PER_S = 70
POPS_PER_S = 1.2
VERTICAL = 0.7                 # the groove's hill-and-dale noise, beside its lateral noise
CRACKLE = 2.5                  # the faintest dust click's peak (the cartridge's velocity)
POP = 1.6
SCRATCH = 6.0
RUMBLE = 0.02
HUM = 0.003
GROOVE = 0.45                  # the wall's roughness (RMS velocity)


def riaa(x, loop):
    """The playback curve, over the loop as a circle: time constants 3180, 318 and 75 µs."""
    b, a = signal.bilinear([318e-6, 1.0], np.polymul([3180e-6, 1.0], [75e-6, 1.0]), fs=loop.rate)
    sos = signal.tf2sos(b, a)
    out = filters.circular_sos(x, sos, warmup=loop.rate)
    # Its gain at 1 kHz is the reference, as the curve is defined.
    w, h = signal.sosfreqz(sos, [1000.0], fs=loop.rate)
    return out / np.abs(h[0])


def bumps(width_samples):
    """The cartridge's answer to bumps of the given widths (samples): the derivative of a
    raised cosine each, unit peak, as rows (one per bump × the widest bump)."""
    w = np.asarray(width_samples, dtype=float)[:, None]
    t = np.arange(int(w.max()) + 2)[None, :]
    return np.where(t < w, np.sin(2 * np.pi * t / w), 0.0)


def dust(loop, rng, per_second, widths_s, level, tail, cap):
    """Particles knocking the stylus: Poisson times, bump widths log-uniform between two,
    Pareto strengths of index `tail` up to `cap` times the faintest, each mostly on one
    wall of the groove."""
    at = np.floor(np.sort(rng.uniform(0, loop.length, rng.poisson(per_second * loop.seconds)))).astype(np.int64)
    widths = np.exp(rng.uniform(np.log(widths_s[0]), np.log(widths_s[1]), at.size)) * loop.rate
    strength = level * np.minimum(1 + rng.pareto(tail, at.size), cap) * rng.choice([-1.0, 1.0], at.size)
    grains = bumps(np.maximum(widths, 2)) * strength[:, None]
    walls = rng.choice([-1.0, 1.0], at.size) * rng.uniform(0.4, 1.0, at.size)
    return scatter.lay_pair(loop.length, at, grains, walls)


def scratch(loop, rng):
    """The radial scratch, once a turn at one angle: the stylus over its near edge, a
    short rattle in the broken wall, and over the far edge, each turn its own."""
    turns = machines.whole_turns(loop.seconds, TURN_S, loop.rate)
    angle = rng.uniform(0, 1)
    out = loop.zeros(2)
    length = loop.samples(0.02)
    t = np.arange(length) / loop.rate
    for k in range(turns):
        one = np.zeros(length)
        across = rng.uniform(0.0022, 0.0028)       # the scratch's width at this groove
        for at, w, s in [(0.0, rng.uniform(3e-4, 5e-4), 1.0), (across, rng.uniform(2e-4, 4e-4), -0.7)]:
            i = int(at * loop.rate)
            bump = bumps([w * loop.rate])[0]
            one[i:i + bump.size] += s * rng.uniform(0.85, 1.15) * bump
        rattle = rng.standard_normal(length) * np.exp(-t / 0.003) * (t < across + 0.004)
        one += 0.35 * rattle
        side = rng.uniform(-0.15, 0.15)
        pair = np.stack([(1 - side) * one, (1 + side) * one])
        loop.add(out, pair, float((k + angle) * TURN_S))
    return out


def render(loop, rng):
    # The wall's roughness is finer than the groove's long waves: its velocity noise is
    # flat above a few hundred hertz and falls below them; the arm's bearing rumbles under it.
    lateral, vertical = noise.coloured(loop, rng, 0.0, channels=2, low_hz=400, high_hz=20000)
    rumble = RUMBLE * noise.band(loop, rng, 15, 80, channels=2)
    # Tracking is a little noisier where the record's warp swings the arm, once a turn.
    turn = 1 + 0.06 * np.sin(2 * np.pi * loop.times() / TURN_S + rng.uniform(0, 2 * np.pi))
    wear = modulation.positive(modulation.wander(loop, rng, 0.02, 0.2), 0.1) * turn
    groove = np.stack([lateral + VERTICAL * vertical, lateral - VERTICAL * vertical]) * wear * GROOVE
    grit = (dust(loop, rng, CRACKLE_PER_S, (3e-5, 2e-4), CRACKLE, 1.6, 5.0)
            + dust(loop, rng, POPS_PER_S, (3e-4, 2e-3), POP, 2.5, 3.5))
    velocity = groove + rumble + grit + SCRATCH * scratch(loop, rng)
    out = riaa(velocity, loop)
    hum = HUM * machines.hum(loop, rng, {1: 1.0, 2: 0.4, 3: 0.5, 5: 0.2})
    return out + np.stack([hum, hum])
