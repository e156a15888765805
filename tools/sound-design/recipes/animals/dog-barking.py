"""狗叫 dog barking: a dog or two barking across the gardens of a quiet neighbourhood.

A bark is a voice thrown out in one burst: the folds slammed into vibration by a sudden
push of air, so it starts hard and dies within a fifth of a second, its pitch leaping up
and falling away. It is rough: at that pressure the folds flap unevenly, every other
cycle weaker (period doubling), their timing ragged, with a hiss of air through them,
and the dog's open mouth and long muzzle give it its formants. A dog barks in bouts,
two to four barks a second, a handful at a time, then stops to listen; another dog
further off answers in its own voice. Both are some gardens away, behind fences: the
house walls throw each bark back a moment later and the street rings on after it.
Between the bouts the neighbourhood is quiet, a town's distant hum.
"""
import numpy as np
from scipy import signal

from designer.units import callers, events, modulation, noise, space, voice

SECONDS = 84
SEED = 9
QUALITY = 4

# The dogs: (pitch Hz, formant scale (a smaller dog's shorter muzzle rings higher),
# distance m, side, level, bouts apart (s)).
DOGS = [
    (330.0, 1.0, 35.0, -0.45, 1.0, (14.0, 32.0)),
    (520.0, 1.25, 110.0, 0.6, 0.8, (22.0, 50.0)),
]


def bark(rng, rate, pitch_hz, scale):
    """One bark: a hard, rough burst whose pitch leaps up and falls off."""
    seconds = rng.uniform(0.12, 0.24)
    f0 = voice.contour(rate, seconds, [(0, pitch_hz * rng.uniform(0.85, 1.0)), (rng.uniform(0.12, 0.25),
                                       pitch_hz * rng.uniform(1.05, 1.25)), (1, pitch_hz * rng.uniform(0.55, 0.75))])
    f0 *= voice.waver(rng, rate, f0.size, 0.03, per_second=30)
    source = voice.glottal(rng, rate, f0, open_quotient=rng.uniform(0.35, 0.5), skew=0.8, jitter=0.05, shimmer=0.2,
                           breath=0.0)
    cycle = (np.cumsum(f0) / rate).astype(int)
    # Every other cycle weaker: the folds flapping in two (a subharmonic, the roughness).
    source *= np.where(cycle % 2 == 1, rng.uniform(0.3, 0.7), 1.0)
    t = np.arange(f0.size) / rate
    hiss = signal.sosfilt(signal.butter(2, [800, 7000], "bandpass", fs=rate, output="sos"),
                         rng.standard_normal(f0.size))
    source = source + rng.uniform(0.3, 0.6) * hiss * np.exp(-t / 0.06)
    opening = np.clip(t / 0.02, 0, 1) * voice.contour(rate, seconds, [(0, 1.0), (0.6, 0.9), (1, 0.6)])
    tract = voice.formants(source, rate, [
        (scale * (450 + 450 * opening), 180, 1.0),
        (scale * rng.uniform(1500, 1800), 250, 0.7),
        (scale * rng.uniform(2600, 3100), 350, 0.35),
        (scale * 4200, 500, 0.12),
    ])
    loud = np.clip(t / rng.uniform(0.004, 0.01), 0, 1) * np.exp(-t / rng.uniform(0.05, 0.09))
    loud *= np.clip((seconds - t) / 0.02, 0, 1)
    return tract * loud / (np.abs(tract).max() or 1.0)


def bout(rng, rate, pitch_hz, scale):
    """A handful of barks, two to four a second, the first and the last often the
    strongest; now and then a closing growl-like double bark."""
    count = int(rng.integers(2, 9))
    out, at = [], 0.0
    for k in range(count):
        strength = rng.uniform(0.6, 1.0) * (1.15 if k == 0 else 1.0)
        out.append((at, strength * bark(rng, rate, pitch_hz * rng.uniform(0.94, 1.06), scale)))
        at += rng.uniform(0.25, 0.5) if rng.uniform() > 0.15 else rng.uniform(0.15, 0.2)
    return out


def render(loop, rng):
    scene = callers.Scene(loop)
    for pitch, scale, distance, side, level, gaps in DOGS:
        dog = callers.Caller(side, distance, level)
        for start in events.spaced(loop, rng, *gaps):
            for at, sound in bout(rng, loop.rate, pitch, scale):
                scene.place(sound, start + at, dog, far_m=90)
    street = space.room_response(loop.rate, rng, 1.1, bright_rt60_s=0.45, predelay_s=0.03, early=14,
                                 early_span_s=0.25)
    out = scene.mix(street)
    town = noise.band(loop, rng, 40, 1200, channels=2, slope_db_per_octave=-5)
    town *= modulation.positive(modulation.stretch(modulation.wander(loop, rng, 0.02, 0.15, loop.length // 100),
                                                   loop.length), 0.3)
    air = noise.band(loop, rng, 1000, 9000, channels=2, slope_db_per_octave=-3)
    return out + np.std(out) * (0.06 * town + 0.008 * air)
