"""猫咪呼噜 cat purring: a cat curled up close by, purring steadily, breath after breath.

A purr is the larynx's muscles snapping the vocal folds shut and letting them part again
26 times a second (20–30 Hz; Sissom, Rice and Peters 1991): each parting a sharp pulse of
air rung through the throat, mouth and nose, so the sound is a fast, soft rattle whose
harmonics of the pulse rate fall away above a kilohertz. The cat purrs on the way in and
on the way out with a short break between: the exhale a little faster and louder than the
inhale, every breath with its own effort and length. Air brushing the nose whispers under
it. Heard from half a metre in a quiet room.
"""
import numpy as np

from designer.units import filters, modulation, noise, scatter, space

SECONDS = 72
SEED = 3
QUALITY = 4

INHALE_HZ = 24.6        # pulses a second breathing in
EXHALE_HZ = 27.0        # and out, a little faster
INHALE_S = (0.85, 1.15)
EXHALE_S = (1.05, 1.45)
BREAK_S = (0.06, 0.16)  # the purr stops as the breath turns
# The throat, mouth and nose the pulses ring through: (Hz, decay s, gain).
TRACT = [(95, 0.05, 1.0), (340, 0.02, 0.8), (1150, 0.008, 0.35), (2600, 0.004, 0.12)]


def breaths(loop, rng):
    """The breathing round the loop: (start, length, inhaling, effort) of each phase, the
    lengths scaled so the last closes the circle."""
    phases, total = [], 0.0
    while total < loop.seconds:
        effort = rng.lognormal(0, 0.15)
        for inhaling, span in ((True, INHALE_S), (False, EXHALE_S)):
            length = rng.uniform(*span)
            pause = rng.uniform(*BREAK_S)
            phases.append([length, pause, inhaling, effort * (0.78 if inhaling else 1.0)])
            total += length + pause
    scale = loop.seconds / total
    start = rng.uniform(0, loop.seconds)
    out = []
    for length, pause, inhaling, effort in phases:
        out.append((start % loop.seconds, length * scale, inhaling, effort))
        start += (length + pause) * scale
    return out


def curves(loop, phases, rng):
    """Per sample: how strongly the cat purrs (0 in the breaks), how fast, and which way
    the air goes (1 out, 0 in)."""
    t = loop.times()
    gate, rate, out_breath = loop.zeros(), np.full(loop.length, (INHALE_HZ + EXHALE_HZ) / 2), loop.zeros()
    for start, length, inhaling, effort in phases:
        since = (t - start) % loop.seconds
        inside = since < length
        u = since[inside] / length
        # Each phase swells in and fades out, its peak somewhere in its first half.
        crest = rng.uniform(0.3, 0.55)
        falling = np.abs(np.cos(0.5 * np.pi * (u - crest) / (1 - crest))) ** 0.5
        shape = np.where(u < crest, np.sin(0.5 * np.pi * u / crest), falling)
        ramp = np.minimum(np.minimum(since[inside], length - since[inside]) / 0.04, 1)
        gate[inside] = effort * shape * ramp
        hz = INHALE_HZ if inhaling else EXHALE_HZ
        rate[inside] = hz * (1 + 0.015 * rng.standard_normal()) * (1 + 0.02 * (u - 0.5))
        out_breath[inside] = 0.0 if inhaling else 1.0
    # In the breaks the rate sits between the two; its phase, the integral, never jumps.
    return gate, rate, out_breath


def pulse_times(loop, rate, rng):
    """Where the folds part: one pulse per cycle of the rate curve, its total made a whole
    number of cycles so the pulse before the seam leads into the one after as any other.
    Each part comes a little early or late."""
    cycles = rate.sum() / loop.rate
    phase = np.cumsum(rate * round(cycles) / cycles) / loop.rate
    at = np.flatnonzero(np.diff(np.floor(phase), prepend=0.0) > 0)
    local = rate[at]
    return (at + np.round(rng.normal(0, 0.03, at.size) * loop.rate / local)).astype(np.int64) % loop.length


def render(loop, rng):
    phases = breaths(loop, rng)
    gate, rate, exhaling = curves(loop, phases, rng)
    at = pulse_times(loop, rate, rng)
    # Each pulse as strong as the purr is at that moment, give or take (shimmer).
    strength = gate[at] * rng.lognormal(0, 0.18, at.size)
    keep = strength > 1e-3
    at, strength = at[keep], strength[keep]
    # The parting folds: a sharp kick and a few milliseconds of turbulent rush.
    kick = np.bincount(at, strength, minlength=loop.length)
    rush = scatter.pulses(loop.length, loop.rate, at, strength, 0.006, 0.0005) * noise.band(loop, rng, 150, 4000)
    source = kick * 40 + 0.5 * rush
    # Soft tissue parts over a millisecond or so, not in an instant: little above 2 kHz.
    source = filters.butter(source, loop, "lowpass", 1800, order=2)
    purr = sum(gain * filters.circular_sos(source, filters.resonator_sos(hz, decay, loop.rate))
               for hz, decay, gain in TRACT)
    # Air through the nose, soft, a little brighter on the way out.
    breath_level = np.sqrt(np.maximum(gate, 0)) * (0.6 + 0.4 * exhaling)
    nose = noise.band(loop, rng, 400, 3500, slope_db_per_octave=-4) * breath_level
    nose = nose + 0.4 * exhaling * breath_level * noise.band(loop, rng, 2000, 6000)
    # The cat shifts a little as it breathes: its place wanders by a hand's width.
    drift = 0.08 * modulation.stretch(modulation.wander(loop, rng, 0.02, 0.1, loop.length // 100), loop.length)
    mono = purr / np.std(purr) + 0.05 * nose
    angle = (np.clip(drift, -1, 1) + 1) * np.pi / 4
    pair = np.stack([np.cos(angle) * mono, np.sin(angle) * mono])
    pair = space.widen(loop, rng, pair, 0.25)
    room = space.room_response(loop.rate, rng, 0.45, bright_rt60_s=0.2, predelay_s=0.004, early=6,
                               early_span_s=0.02)
    return space.reverberate(loop, pair, room, 0.08)
