"""牛群 cows: a herd grazing across a summer meadow, mooing now and then, a bell or two.

A moo is a long, low voice: the larynx's pulses at about 100–150 Hz, rising slowly to the
middle of the call and sinking again, 1–3 s. It starts through a closed mouth, a nasal
hum, and opens into the vowel: the formants of a long vocal tract (about 35 cm, so they
crowd low, near 250, 750, 1250 and 1750 Hz) rise as the jaw drops and fall as it closes
at the end, where the voice often roughens. Each cow has her own pitch and calls at her
own irregular times, once or twice in a row; the herd stands scattered from a few tens of
metres to a hundred and fifty, left and right, the far ones darker. Two of them wear
bells, sheet-metal shells whose clappers knock in short, uneven bursts as they crop the
grass and swing their heads. A light breeze in the grass.
"""
import numpy as np
from scipy import signal

from designer.units import callers, events, modal, modulation, noise, space, voice

SECONDS = 75
SEED = 6
QUALITY = 4

HERD = 6
DISTANCES_M = (25.0, 150.0)
PITCH_HZ = (100.0, 135.0)             # each cow's usual starting pitch
MOOS_GAP_S = (35.0, 80.0)             # between one cow's calls
# A sheet-metal cow bell's partials over its lowest (a flared, riveted shell).
BELL_RATIOS = (1.0, 1.51, 2.09, 2.73, 3.42, 4.31, 5.22, 6.35)
BELL_DECAYS_S = (0.6, 0.5, 0.42, 0.32, 0.25, 0.18, 0.14, 0.1)
# A thin shell clanks: its upper partials ring nearly as strongly as its lowest.
BELL_AMPS = (0.7, 0.9, 0.85, 0.8, 0.7, 0.6, 0.5, 0.4)


def moo(rng, rate, base_hz, seconds):
    """One moo: a pitch arch from a nasal hum opening into a vowel and closing again,
    its end roughened now and then."""
    top = base_hz * rng.uniform(1.12, 1.3)
    crest = rng.uniform(0.35, 0.6)
    f0 = voice.contour(rate, seconds, [(0, base_hz * rng.uniform(0.8, 1.0)), (0.15, base_hz * rng.uniform(1.0, 1.08)),
                                       (crest, top), (0.85, base_hz * rng.uniform(0.95, 1.05)),
                                       (1, base_hz * rng.uniform(0.75, 0.9))])
    f0 *= voice.waver(rng, rate, f0.size, 0.02)
    source = voice.glottal(rng, rate, f0, open_quotient=rng.uniform(0.5, 0.62), skew=0.75, jitter=0.015,
                           shimmer=0.08, breath=0.06)
    t = np.arange(f0.size) / rate
    if rng.uniform() < 0.4:
        # The voice breaks into alternate strong and weak pulses (period doubling) at the end.
        rough_from = rng.uniform(0.65, 0.8) * seconds
        cycle = (np.cumsum(f0) / rate).astype(int)
        weak = np.where((cycle % 2 == 1) & (t > rough_from), rng.uniform(0.35, 0.6), 1.0)
        source = source * weak
    # The jaw: closed (a nasal hum) → open → closing.
    # Some moos begin with the mouth already a little open.
    ajar = rng.uniform(0, 0.5) * (rng.uniform() < 0.5)
    opening = voice.contour(rate, seconds, [(0, ajar), (rng.uniform(0.1, 0.25), ajar), (0.45, rng.uniform(0.7, 1.0)),
                                            (0.8, 0.8), (1, 0.2)])
    tract = voice.formants(source, rate, [
        (260 + 320 * opening, 120, 1.0),
        (760 + 260 * opening, 150, 0.5 + 0.3 * rng.uniform()),
        (1250 + 150 * opening, 180, 0.3),
        (1750, 220, 0.15),
        (2600, 300, 0.06),
    ])
    # Through the nose while the mouth is shut: a low murmur and little above it.
    hum = voice.formants(source, rate, [(rng.uniform(200, 300), 160, 1.0), (rng.uniform(700, 1100), 220, 0.3)])
    sound = tract * (0.3 + opening) + 0.7 * hum * (1 - opening)
    loud = voice.envelope(rate, seconds, rng.uniform(0.1, 0.25), rng.uniform(0.25, 0.5),
                          [(0, 0.5), (0.3, 1.0), (crest + 0.1, 1.0), (1, 0.6)])
    return sound * loud / (np.abs(sound).max() or 1.0)


def bell_burst(rng, rate, lowest_hz, split):
    """The clapper knocking a few times as the cow moves her head: strikes apart by
    a tenth of a second or so, each its own strength and place on the rim. A riveted
    shell is not quite round, so each partial is a close pair (`split` apart, relative);
    where the clapper lands decides how much of each of the pair it sets ringing, so
    each strike beats in its own way."""
    count = int(rng.integers(1, 6))
    gaps = rng.uniform(0.08, 0.35, count)
    out = np.zeros(int((gaps.sum() + 1.2) * rate))
    ratios = np.array(BELL_RATIOS)
    order = np.arange(2, 2 + ratios.size)
    at = 0.0
    for gap in gaps:
        where = rng.uniform(0, np.pi)
        amps = np.array(BELL_AMPS) * rng.uniform(0.25, 1.4, ratios.size)
        pair = np.concatenate([ratios * (1 - split / 2), ratios * (1 + split / 2)])
        shares = np.concatenate([np.cos(order * where) ** 2, np.sin(order * where) ** 2])
        ring = modal.strike(modal.modes(lowest_hz * pair, np.tile(BELL_DECAYS_S, 2), np.tile(amps, 2) * shares, rate,
                                        1.1, rng),
                            rate, rng.uniform(0.0005, 0.0015))
        i = int(at * rate)
        strength = rng.uniform(0.3, 1.0)
        out[i:i + ring.size] += strength * ring[: out.size - i]
        if rng.uniform() < 0.5:
            # The clapper bounces off and knocks again, softer, a moment later.
            j = i + int(rng.uniform(0.012, 0.03) * rate)
            out[j:j + ring.size] -= rng.uniform(0.2, 0.5) * strength * ring[: max(0, out.size - j)]
        at += gap
    return out


def render(loop, rng):
    herd = callers.scattered(rng, HERD, DISTANCES_M, sides=(-0.9, 0.9), level_db=3.0)
    pitches = rng.uniform(*PITCH_HZ, HERD)
    scene = callers.Scene(loop)
    for cow, pitch in zip(herd, pitches):
        for start in events.spaced(loop, rng, *MOOS_GAP_S):
            at = start
            for _ in range(rng.choice([1, 1, 1, 1, 2, 2, 3])):
                seconds = rng.uniform(1.0, 3.0)
                scene.place(moo(rng, loop.rate, pitch * rng.uniform(0.95, 1.05), seconds), at, cow, far_m=250)
                at += seconds + rng.uniform(1.5, 4.0)
    # The two belled cows graze nearer, their bells knocking every few seconds.
    for belled in rng.choice(HERD, 2, replace=False):
        cow = herd[belled]
        near = callers.Caller(cow.position, min(cow.distance_m, 45.0), 0.14)
        lowest, split = rng.uniform(600, 900), rng.uniform(0.006, 0.012)
        for at in events.spaced(loop, rng, 1.5, 7.0):
            scene.place(bell_burst(rng, loop.rate, lowest, split), at, near, far_m=250)
    meadow = space.room_response(loop.rate, rng, 0.8, bright_rt60_s=0.3, predelay_s=0.03, early=6, early_span_s=0.2)
    out = scene.mix(meadow)
    breeze = noise.band(loop, rng, 150, 5000, channels=2, slope_db_per_octave=-4)
    breeze *= modulation.positive(modulation.stretch(modulation.wander(loop, rng, 0.03, 0.3, loop.length // 100),
                                                     loop.length), 0.5)
    return out + 0.1 * np.std(out) * breeze
