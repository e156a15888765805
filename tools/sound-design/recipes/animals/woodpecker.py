"""啄木鸟 woodpecker: a woodpecker drumming on dead branches in a quiet forest.

A drum roll is the bill striking the same resonant branch about twenty times a second
for about a second: each strike a hard, millisecond-short contact that knocks the branch
ringing at its own bending modes (a beam's 1 : 2.76 : 5.40), the roll speeding up a
little and fading at its end. The bird drums several times a minute, never on time, on
one or another of the few dead limbs it keeps as drumming posts, and now and then gives
its sharp "kik" call; a second woodpecker answers from its own tree far off in the wood.
The forest rings after every roll; a soft wind moves in the canopy.
"""
import numpy as np

from designer.units import calls, events, modal, modulation, noise, space

SECONDS = 75
SEED = 8
QUALITY = 4

BEAM = np.array([1.0, 2.756, 5.404, 8.933, 13.34])   # a free bar's bending modes, as a branch rings


def branch(rng, low_hz, high_hz):
    """A branch: its lowest mode's pitch and how long each mode rings (a dead, dry limb
    rings briefly; its higher modes die sooner)."""
    f0 = rng.uniform(low_hz, high_hz)
    return f0 * BEAM * rng.uniform(0.98, 1.02, BEAM.size), rng.uniform(0.03, 0.05) / np.sqrt(BEAM)


def strike(rng, rate, freqs, decays):
    """One blow of the bill: a sharp click of the contact and the branch's ring, each
    mode struck as hard as where the bill lands lets it be."""
    amps = rng.uniform(0.4, 1.0, freqs.size) / np.arange(1, freqs.size + 1) ** 0.5
    ring = modal.modes(freqs, decays, amps, rate, 0.12, rng)
    click = calls.band_noise(rng, int(0.002 * rate), rate, 800, 10000) * np.hanning(int(0.002 * rate))
    ring[: click.size] += 0.9 * click
    return modal.strike(ring, rate, 0.0006)


def roll(rng, rate, limb, per_second, seconds):
    """A drum roll: blows at `per_second`, a little faster by the end, the first two
    rising to full strength and the last few fading."""
    count = max(6, int(round(per_second * seconds)))
    gaps = (1 / per_second) * np.linspace(1.06, 0.94, count - 1) * rng.uniform(0.97, 1.03, count - 1)
    times = np.concatenate([[0.0], np.cumsum(gaps)])
    level = np.minimum(1.0, 0.55 + 0.25 * np.arange(count))
    level *= np.clip((count - np.arange(count)) / 4, 0.35, 1.0)
    out = np.zeros(int((times[-1] + 0.2) * rate))
    for at, strength in zip(times, level):
        blow = strike(rng, rate, *limb) * strength
        start = int(at * rate)
        out[start:start + blow.size] += blow[: out.size - start]
    return out


def kik(rng, rate):
    """The woodpecker's call: a short, sharp, high note that drops."""
    seconds = rng.uniform(0.04, 0.06)
    freq = calls.curve([(0, rng.uniform(2600, 3000)), (0.3, 3200), (1, 2100)], seconds, rate)
    amp = calls.swell(seconds, rate, 0.004, 0.03)
    rasp = 1 + 0.3 * calls.band_noise(rng, freq.size, rate, 200, 1200)
    return calls.tone(freq, amp * rasp, rate, (1.0, 0.4, 0.2))


# Each drummer: its branch's lowest mode (Hz), its tempo (blows per second), gaps
# between its rolls (s), distance (m) and side.
DRUMMERS = [
    dict(branch=(550, 750), tempo=(18, 21), gaps=(6, 11), distance=22, side=-0.35, level=1.0),
    dict(branch=(380, 520), tempo=(16, 19), gaps=(8, 15), distance=70, side=0.65, level=1.0),
]
KIKS_PER_MINUTE = 4
CANOPY = 0.4          # the wind in the canopy, beside the drumming's RMS


def render(loop, rng):
    out = loop.zeros(2)
    for bird in DRUMMERS:
        # A bird keeps a few drumming posts on its tree and moves between them.
        limbs = [branch(rng, *bird["branch"]) for _ in range(3)]
        for at in events.spaced(loop, rng, *bird["gaps"]):
            limb = limbs[rng.integers(len(limbs))]
            tempo = rng.uniform(*bird["tempo"])
            drum = roll(rng, loop.rate, limb, tempo, rng.uniform(0.75, 1.1)) * rng.uniform(0.8, 1.0)
            calls.place(loop, out, drum * bird["level"], at, bird["distance"], bird["side"] + rng.uniform(-0.05, 0.05))
    near = DRUMMERS[0]
    for at in events.poisson(loop, rng, KIKS_PER_MINUTE / 60):
        calls.place(loop, out, 0.12 * kik(rng, loop.rate), at, near["distance"] * rng.uniform(0.8, 1.3),
                    near["side"] + rng.uniform(-0.3, 0.3))
    forest = space.room_response(loop.rate, rng, 1.6, bright_rt60_s=0.7, predelay_s=0.025, early=12,
                                 early_span_s=0.15)
    out = space.reverberate(loop, out, forest, wet=0.35)
    level = np.sqrt(np.mean(out ** 2))
    # The canopy's soft rustle, swelling with slow gusts.
    canopy = noise.band(loop, rng, 300, 9000, channels=2, slope_db_per_octave=-3)
    canopy *= modulation.positive(modulation.wander(loop, rng, 0.03, 0.25), 0.5)
    return out + CANOPY * level * canopy
