"""海浪 sea waves: breakers on a sandy shore.

Every 6–12 s, never evenly, a wave curls and breaks: a low swell of sound as it steepens,
the crash as the crest falls onto the water, the wash of foam running up the sand, and
the backwash: the water draining back, a receding hiss of countless small bubbles
bursting in the foam. Each wave has its own size, place along the shore and timing,
and smaller ones spill onto the sand between them. Behind them the surf breaking
further out is a low, slowly swelling roar.
"""
import numpy as np

from designer.units import bubble_clouds, events, filters, modulation, noise

SECONDS = 75
SEED = 7
QUALITY = 4


def shape(rate, rise_s, fall_s, hold_s=0.0):
    """A swell of level: a raised-cosine rise, a hold and an exponential fall by 60 dB
    over `fall_s`."""
    rise = np.sin(np.linspace(0, np.pi / 2, max(2, int(rise_s * rate)))) ** 2
    hold = np.ones(int(hold_s * rate))
    fall = np.exp(-6.91 * np.arange(int(fall_s * rate)) / (fall_s * rate))
    return np.concatenate([rise, hold, fall])


def spread(pair, width):
    """Two independent noises made into a pair whose sides share all but `width` of
    their sound (0 one point, 1 fully apart), each side at unit level still."""
    mid, side = pair[0] + pair[1], pair[0] - pair[1]
    return unit(np.stack([mid + width * side, mid - width * side]))


def unit(pair):
    """A pair scaled to unit level on each side."""
    return pair / np.sqrt(np.mean(pair * pair, axis=-1, keepdims=True))


def place(loop, track, envelope, at, side):
    """Adds one wave's envelope into a stereo track of levels, from one side."""
    angle = (np.clip(side, -1, 1) + 1) * np.pi / 4
    loop.add(track, np.stack([np.cos(angle) * envelope, np.sin(angle) * envelope]), float(at))


def breaker(env_loop, tracks, rng, at, size):
    """One wave's levels into the tracks (swell, crash, thump, wash, backwash), with its
    own size, place along the shore and timing; returns the times its draining foam
    fizzes."""
    rate = env_loop.rate
    swell, crash, thump, wash, backwash = tracks
    side = rng.uniform(-0.5, 0.5)
    curl = rng.uniform(1.0, 2.0)
    place(env_loop, swell, size * shape(rate, curl, 0.8), at - curl, side)
    place(env_loop, crash, size * shape(rate, rng.uniform(0.08, 0.25), rng.uniform(2.0, 3.5)), at, side)
    place(env_loop, thump, size * shape(rate, 0.05, rng.uniform(0.8, 1.4)), at, side)
    run_up = rng.uniform(2.0, 3.5) * max(size, 0.4)
    place(env_loop, wash, size * shape(rate, 0.8, 3.0, run_up), at + 0.2, side * 0.5)
    # The backwash drains as the run-up ends, fizzing as it goes.
    drain_at, drain_s = at + 0.6 + run_up, rng.uniform(2.5, 4.5)
    place(env_loop, backwash, size * shape(rate, 0.9, drain_s), drain_at, rng.uniform(-0.8, 0.8))
    count = rng.poisson(150 * size * drain_s)
    return drain_at + np.minimum(rng.gamma(2.0, drain_s / 5, count), drain_s)


def render(loop, rng):
    rate = 1000  # envelopes at a millisecond, stretched to the loop
    env_loop = type(loop)(loop.seconds, rate)
    tracks = swell, crash, thump, wash, backwash = [env_loop.zeros(2) for _ in range(5)]
    fizz_times = [breaker(env_loop, tracks, rng, at, rng.uniform(0.5, 1.0))
                  for at in events.spaced(loop, rng, 6.0, 12.0)]
    # Between the breakers, smaller waves spill onto the sand: the shore is never still.
    fizz_times += [breaker(env_loop, tracks, rng, at, rng.uniform(0.12, 0.3))
                   for at in events.poisson(loop, rng, 1 / 8)]

    def level(track):
        return np.stack([modulation.stretch(side, loop.length) for side in track])

    # A breaker is a broad source along the shore: its sides are much alike. Its low end
    # is the thump; the top of the foam is the backwash's hiss.
    roar = spread(noise.coloured(loop, rng, -4.0, channels=2, low_hz=30, high_hz=5000), 0.4)
    low = unit(filters.butter(roar, loop, "lowpass", 220))
    foam = spread(noise.coloured(loop, rng, -1.5, channels=2, low_hz=300, high_hz=14000), 0.6)
    hiss = unit(filters.butter(foam, loop, "highpass", 2000))
    fizz = bubble_clouds.scatter(loop, rng, np.concatenate(fizz_times) % loop.seconds, 0.2e-3, 1.2e-3,
                                 rise=(0.1, 0.5), level_db=12)
    # The surf further out: many breakers at once, low and diffuse (its sides apart),
    # swelling a little with the sets.
    far_swell = modulation.positive(modulation.wander(loop, rng, 0.02, 0.2), 0.15)
    surf_bed = noise.coloured(loop, rng, -3.5, channels=2, low_hz=40, high_hz=6000) * far_swell
    near = (0.25 * roar * level(swell) ** 2 + 1.0 * roar * level(crash) + 0.8 * low * level(thump)
            + 0.3 * foam * level(wash) + 0.45 * hiss * level(backwash) + 0.3 * fizz)
    return near + 0.06 * surf_bed
