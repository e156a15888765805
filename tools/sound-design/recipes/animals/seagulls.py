"""海鸥 seagulls: gulls wheeling and crying over a beach, the surf breaking below.

A gull's voice is loud and rough: its syrinx, pushed hard, makes a harmonic cry near
1 kHz that breaks and rasps, its energy up in 1–4 kHz. Its long call is a few low
moans, then a long rising-and-falling "kyaaaow" and a run of laughing "ha-ha-ha"
notes, each a quick glide up and down, four or so a second, sinking as the run goes on;
between long calls it gives single plaintive mews. Several birds call from the air,
each crossing the sky as it calls, near and far; their cries ring faintly off the water
and the cliff. Below them, the surf breaks and washes every several seconds.
"""
import numpy as np

from designer.units import calls, modulation, noise, rough_voice, space

SECONDS = 80
SEED = 41
QUALITY = 4


def note(rng, rate, pitch, seconds, contour, rasp):
    """One note of a gull: its rough harmonic voice through a pitch contour (fractions of
    `pitch`) and the nasal resonances of its throat and bill."""
    f0 = calls.curve([(at, pitch * f * rng.uniform(0.97, 1.03)) for at, f in contour], seconds, rate)
    voice = rough_voice.source(rng, f0, rate, tilt=0.9, jitter=0.015 + 0.02 * rasp, shimmer=0.12,
                               subharmonic=0.5 * rasp, breath=0.25 * rasp)
    tract = [(2100 * rng.uniform(0.95, 1.05), 600, 0.0), (3400, 800, -4.0), (1200, 400, -6.0)]
    return rough_voice.formants(voice, rate, tract) * calls.swell(seconds, rate, 0.02, 0.4 * seconds)


def long_call(rng, rate, pitch):
    """Moans, the long cry, then the laugh."""
    parts = []
    for _ in range(int(rng.integers(1, 4))):
        parts += [0.5 * note(rng, rate, pitch * 0.7, rng.uniform(0.15, 0.25), [(0, 0.9), (0.5, 1.0), (1, 0.85)], 0.8),
                  np.zeros(int(rng.uniform(0.15, 0.3) * rate))]
    parts += [note(rng, rate, pitch, rng.uniform(0.6, 1.0), [(0, 0.75), (0.35, 1.25), (0.7, 1.15), (1, 0.8)], 1.0),
              np.zeros(int(rng.uniform(0.12, 0.2) * rate))]
    laughs = int(rng.integers(4, 10))
    for k in range(laughs):
        sink = 1 - 0.15 * k / laughs
        parts += [note(rng, rate, pitch * sink, rng.uniform(0.13, 0.2), [(0, 0.85), (0.3, 1.15), (1, 0.8)], 1.0),
                  np.zeros(int(rng.uniform(0.06, 0.12) * rate))]
    return np.concatenate(parts)


def mew(rng, rate, pitch):
    """A single plaintive mew: a long falling glide."""
    return note(rng, rate, pitch, rng.uniform(0.4, 0.7), [(0, 1.1), (0.2, 1.25), (1, 0.7)], 0.6)


# Each gull: its pitch (Hz), how far off it flies (m), the gaps between its calls (s).
GULLS = [
    dict(pitch=900, distance=(25, 45), gaps=(6, 14)),
    dict(pitch=1000, distance=(40, 70), gaps=(7, 16)),
    dict(pitch=820, distance=(60, 110), gaps=(8, 18)),
    dict(pitch=1080, distance=(90, 160), gaps=(8, 18)),
]
LONG_CALLS = 0.4      # how many of a gull's calls are long calls, the rest mews
SURF_DB = -12.0       # the surf, beside the gulls' level


def surf(loop, rng):
    """The surf below: breakers every several seconds, each a swell of foam noise rising
    fast and washing back slowly, far enough off that their highs have gone."""
    out = loop.zeros(2)
    t = loop.times()
    wash = np.zeros(loop.length)
    for at in calls.bouts(loop, rng, (6, 11), (1, 1), (0.1, 0.2)):
        since = (t - at[0]) % loop.seconds
        wash += rng.uniform(0.6, 1.0) * (1 - np.exp(-since / 0.5)) * np.exp(-since / 2.5)
    foam = noise.band(loop, rng, 120, 5000, channels=2, slope_db_per_octave=-4)
    out += foam * (0.25 + wash)
    return out * modulation.positive(modulation.wander(loop, rng, 0.02, 0.1), 0.2)


def render(loop, rng):
    out = loop.zeros(2)
    for gull in GULLS:
        for times in calls.bouts(loop, rng, gull["gaps"], (1, 1), (0.1, 0.2)):
            pitch = gull["pitch"] * rng.uniform(0.97, 1.03)
            call = long_call(rng, loop.rate, pitch) if rng.uniform() < LONG_CALLS else mew(rng, loop.rate, pitch)
            # Crossing the sky while it calls: from one side towards the other.
            start = rng.uniform(-1, 1)
            path = [(0, start), (1, np.clip(start + rng.uniform(-0.8, 0.8), -1, 1))]
            heard = calls.moving(call * rng.uniform(0.7, 1.0), loop.rate, rng.uniform(*gull["distance"]), path)
            loop.add(out, heard, float(times[0]))
    shore = space.room_response(loop.rate, rng, 1.2, bright_rt60_s=0.5, predelay_s=0.05, early=8,
                                early_span_s=0.3)
    out = space.reverberate(loop, out, shore, wet=0.2)
    level = np.sqrt(np.mean(out ** 2))
    waves = surf(loop, rng)
    return out + 10 ** (SURF_DB / 20) * level * waves / np.sqrt(np.mean(waves ** 2))
