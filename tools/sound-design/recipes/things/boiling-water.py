"""烧水 boiling water: a covered pot at a rolling boil on a gas ring, heard from across the
kitchen counter.

At a rolling boil, steam bubbles grow on the pot's floor, tear free and rise through
water at its boiling point, so they no longer collapse but swell and burst at the
surface: bubbles of every size from half a millimetre to a centimetre across ringing at
their Minnaert pitch (3 / radius: 500 Hz to 6 kHz), the big ones climbing as they reach
the surface, in surges as convection rolls the water over. The churning water and the
bubbles' buffeting of the pot's floor murmur low beneath. Steam lifts the lid at its
edge a little every second or two, and it rattles on the rim in a few quick taps, each
ringing the lid's plate modes; steam hisses out under it as it lifts. Under the pot the
gas burns in a steady hiss of its jets and a soft roar.
"""
import numpy as np

from designer.units import bubble_trains, bubbles, events, modal, modulation, noise, space

SECONDS = 64
SEED = 100
QUALITY = 3

BIG_PER_S = 45.0          # bubbles that burst at the surface, 1.5–6 mm in radius
SMALL_PER_S = 70.0        # the small ones, 0.5–1.5 mm
LID_GAPS_S = (0.8, 2.4)   # how often steam lifts the lid
# A thin steel lid's lowest plate modes (a clamped-free disc's ratios), in Hz.
LID_HZ = np.array([410.0, 860.0, 1430.0, 1670.0, 2460.0, 3320.0, 4480.0])
# Resting on the rim by its edge and held by its knob, it rings only briefly.
LID_DECAYS_S = 0.4 * (LID_HZ[0] / LID_HZ) ** 0.6
LID = 2.5
CHURN = 0.25
FLAME = 0.12
STEAM = 0.1


def boiling(loop, rng):
    """The bubbles: big and small populations whose rate surges as the water rolls over,
    each at its own place across the pot."""
    surge = modulation.positive(modulation.wander(loop, rng, 0.2, 1.5, samples=loop.length // 100), 0.35)
    out = loop.zeros(2)
    for per_second, sizes, rise, width, level in [(BIG_PER_S, (1.5e-3, 6e-3), (0.05, 0.2), 0.12, 1.0),
                                                  (SMALL_PER_S, (0.5e-3, 1.5e-3), (0.0, 0.15), 0.03, 0.5)]:
        times = events.modulated(loop, rng, per_second * surge)
        radii = bubbles.radii(rng, times.size, *sizes, exponent=2.0)
        gains = level * (radii / 3e-3) ** 0.5 * 10 ** (rng.normal(0, 4, times.size) / 20)
        out += bubble_trains.lay(loop.length, loop.rate, times, radii, rng.uniform(*rise, times.size), gains,
                                 rng.uniform(-0.45, 0.45, times.size), width_s=width)
    return out, surge


def lid(loop, rng):
    """The lid lifted by steam every second or two and rattling down on the rim: a few
    quick taps, softer each time, each ringing the lid's plate modes, struck at a new
    place so its modes share differently; and the steam's hiss as it escapes."""
    out = loop.zeros(2)
    hiss = loop.zeros()
    for at in events.spaced(loop, rng, *LID_GAPS_S):
        taps = int(rng.integers(2, 7))
        strength = rng.uniform(0.4, 1.0)
        when = 0.0
        for k in range(taps):
            weights = rng.uniform(0.2, 1.0, LID_HZ.size) / np.arange(1, LID_HZ.size + 1) ** 0.5
            ring = modal.modes(LID_HZ * rng.uniform(0.995, 1.005), LID_DECAYS_S,
                               weights, loop.rate, 0.5, rng)
            ring = modal.strike(ring, loop.rate, 0.00015)
            loop.add(out, space.pan(strength * 0.7 ** k * ring / np.abs(ring).max(), rng.uniform(0.0, 0.3)),
                     float(at + when))
            when += rng.uniform(0.03, 0.07)
        lasting = rng.uniform(0.3, 0.8)
        loop.add(hiss, strength * np.hanning(loop.samples(lasting)), float(at - 0.05))
    steam = noise.band(loop, rng, 1500, 12000, slope_db_per_octave=-2.0) * hiss
    return out, steam


def render(loop, rng):
    bubbling, surge = boiling(loop, rng)
    churn = noise.band(loop, rng, 60, 700, channels=2, slope_db_per_octave=-3.0)
    churn *= modulation.stretch(surge, loop.length) ** 0.5
    rattle, steam = lid(loop, rng)
    # The burner's jets: a steady broadband hiss with a soft roar beneath.
    flame = noise.band(loop, rng, 400, 14000, channels=2, slope_db_per_octave=-2.5)
    flame += 0.6 * noise.band(loop, rng, 60, 400, channels=2, slope_db_per_octave=-3.0)
    flame *= modulation.stretch(modulation.positive(modulation.wander(loop, rng, 0.05, 0.5, loop.length // 100),
                                                    0.05), loop.length)
    dry = bubbling + CHURN * churn + LID * rattle + STEAM * space.pan(steam, 0.15) + FLAME * flame
    kitchen = space.room_response(loop.rate, rng, 0.5, predelay_s=0.006, early=8, early_span_s=0.03)
    return space.reverberate(loop, dry, kitchen, wet=0.25)
