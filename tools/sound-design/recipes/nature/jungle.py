"""丛林 jungle: deep in a humid rainforest, after rain.

The air is full of insects: a steady high hiss of countless far ones, bush crickets
trilling in the leaves all round at their own carriers and rates, and now and then a
cicada swelling into its shrill buzz (its tymbals clicking a couple of hundred times a
second), holding, and dying away. Tree frogs tick and ping near the ground and a few
give pulsed croaks. Far off in the canopy birds call: a tinamou's slow falling series of
pure whistles, a loud ringing "whee-oo", the harsh squawks of a flock of parrots going
over; and now and then a troop of howler monkeys roars from a kilometre away, a deep
rasping swell that the forest blurs. Water drips from the foliage all the while, and
the dense forest rings long after every call.
"""
import numpy as np

from designer.units import birdsong as bs
from designer.units import calls, events, insects, modulation, noise, rough_voice, scatter, space

SECONDS = 62
SEED = 53
# A dense forest of voices at once costs the encoder much; -V5 keeps the band to 17 kHz.
QUALITY = 5

TINAMOU = bs.Species((
    bs.Trill(bs.Whistle(((0, 1500), (0.4, 1560), (1, 1380)), 0.45, attack=0.25, release=0.4), (3, 6), 1.3,
             drift=-0.18, accelerate=0.85),
), pitch_spread=0.03, harmonics=(1.0, 0.04))

RINGER = bs.Species((
    bs.Whistle(((0, 2400), (0.5, 3600), (1, 3300)), 0.35, attack=0.2, release=0.2),
    bs.Gap(0.05),
    bs.Whistle(((0, 3500), (0.3, 3300), (1, 1900)), 0.5, attack=0.1, release=0.4),
), pitch_spread=0.04, harmonics=(1.0, 0.2, 0.05))


def squawk(rng, rate):
    """A parrot's squawk: a short harsh cry, noisy and bent."""
    seconds = rng.uniform(0.15, 0.3)
    f0 = calls.curve([(0, 900), (0.3, 1400), (1, 1000)], seconds, rate) * rng.uniform(0.85, 1.15)
    voice = rough_voice.source(rng, f0, rate, tilt=0.7, jitter=0.05, shimmer=0.25, subharmonic=1.0, breath=0.8)
    tract = [(2200 * rng.uniform(0.9, 1.1), 700, 0.0), (3800, 900, -5.0)]
    return rough_voice.formants(voice, rate, tract) * calls.swell(seconds, rate, 0.01, 0.08)


def roar(rng, rate):
    """A howler monkey's roar: a deep, rasping voice swelling in a run of grunting pulses
    over several seconds, through a big resonant throat."""
    seconds = rng.uniform(3.5, 7.0)
    f0 = calls.curve([(0, 70), (0.3, 120), (0.7, 105), (1, 65)], seconds, rate) * rng.uniform(0.9, 1.1)
    voice = rough_voice.source(rng, f0, rate, tilt=1.0, jitter=0.06, shimmer=0.3, subharmonic=1.2, breath=0.6)
    # Each breath out a grunt: the roar pulses a couple of times a second.
    t = np.arange(f0.size) / rate
    grunts = 0.35 + 0.65 * (0.5 + 0.5 * np.cos(2 * np.pi * np.cumsum(np.full(t.size, rng.uniform(1.6, 2.4))) / rate)) ** 2
    tract = [(450, 150, 0.0), (900, 250, -3.0), (1700, 400, -9.0)]
    return rough_voice.formants(voice * grunts, rate, tract) * calls.swell(seconds, rate, 0.3 * seconds, 0.3 * seconds)


def cicada(loop, rng, centre_hz):
    """A cicada's song round the loop: every so often it swells into a shrill buzz (noise
    in a band, clicking at its tymbal rate), holds for seconds and dies away."""
    t = loop.times()
    level = np.zeros(loop.length)
    for at in events.spaced(loop, rng, 25, 45):
        rise, hold, fall = rng.uniform(1.5, 3), rng.uniform(4, 9), rng.uniform(2, 4)
        since = (t - at) % loop.seconds
        shape = np.clip(since / rise, 0, 1) * np.clip((rise + hold + fall - since) / fall, 0, 1)
        level = np.maximum(level, shape ** 2)
    # The tymbals' ring is a narrow band: the abdomen's air sac resonates.
    buzz = noise.spectral(loop, rng, lambda f: np.exp(-0.5 * ((f - centre_hz) / (0.08 * centre_hz)) ** 2))
    # The tymbal clicks: a whole number of cycles per loop, so it closes at the seam.
    clicks = round(rng.uniform(180, 240) * loop.seconds) / loop.seconds
    buzz *= 0.55 + 0.45 * np.cos(2 * np.pi * clicks * t) ** 2
    return buzz * level


def drips(loop, rng, per_second):
    """Water falling from leaves onto leaves: soft short splats, each its own pitch."""
    times = events.poisson(loop, rng, per_second)
    width = int(0.03 * loop.rate)
    hz = rng.uniform(900, 3500, times.size)
    t = np.arange(width) / loop.rate
    grains = np.sin(2 * np.pi * hz[:, None] * t * (1 + 0.3 * t / t[-1])) * scatter.envelope(width, loop.rate, 1.5e-3, 0.006)
    grains += 0.2 * scatter.shaped_noise(rng, times.size, width, loop.rate, lambda f: (f > 1500) * (f < 9000)) \
        * scatter.envelope(width, loop.rate, 1e-3, 0.002)
    grains *= np.minimum(1 + rng.pareto(2.0, times.size), 8)[:, None]
    return scatter.lay_pair(loop.length, np.round(times * loop.rate), grains, rng.uniform(-1, 1, times.size))


def frogs(loop, rng):
    """Tree frogs: short "tok"s and pings near the ground, and a few pulsed croaks."""
    out = loop.zeros(2)
    for _ in range(6):
        hz, side, distance = rng.uniform(1600, 3200), rng.uniform(-1, 1), rng.uniform(8, 30)
        for at in events.spaced(loop, rng, 1.5, 4.0):
            seconds = rng.uniform(0.03, 0.06)
            ping = calls.tone(np.full(int(seconds * loop.rate), hz * rng.uniform(0.98, 1.02)),
                              calls.swell(seconds, loop.rate, 0.006, 0.8 * seconds), loop.rate, (1.0, 0.3))
            calls.place(loop, out, ping * rng.uniform(0.5, 1.0), at, distance, side)
    for _ in range(3):
        side, distance = rng.uniform(-1, 1), rng.uniform(15, 40)
        croaks = loop.zeros()
        for at in events.spaced(loop, rng, 5, 12):
            count = int(rng.integers(8, 20))
            rate_hz = rng.uniform(14, 22)
            starts = at + np.arange(count) / rate_hz
            croaks += insects.pulses(loop, rng, starts, np.full(count, 0.5 / rate_hz), rng.uniform(700, 1100),
                                     rng.uniform(0.6, 1.0, count), glide=-0.1, overtone=0.4)
        out += space.pan(space.air(croaks, loop.rate, distance), side)
    return out


def rms(x):
    return np.sqrt(np.mean(x ** 2)) or 1.0


FAR_TRILLERS = 14
OVERTONE = 0.01      # a bush cricket's harp rings purer than a field cricket's
# Each layer's level (dB) beside the trilling bush crickets'.
LEVELS_DB = dict(hiss=-9.0, cicadas=-8.0, frogs=-6.0, canopy=-1.0, drips=-12.0)


def render(loop, rng):
    trills = loop.zeros(2)
    for carrier, pulse_hz, side in [(9000, 55, -0.7), (10500, 70, 0.4), (7800, 45, 0.9), (8600, 62, -0.2)]:
        trill = insects.trill(loop, rng, carrier * rng.uniform(0.97, 1.03), pulse_hz, (2.0, 6.0), (1.0, 4.0),
                              overtone=OVERTONE)
        trills += space.pan(space.air(trill, loop.rate, rng.uniform(4, 15)), side)
    # Further off, many more bush crickets: no one of them heard alone, their trills
    # merging, softened by the leaves between.
    far = loop.zeros(2)
    for _ in range(FAR_TRILLERS):
        trill = insects.trill(loop, rng, rng.uniform(6000, 10000), rng.uniform(40, 80), (3.0, 8.0), (0.5, 3.0),
                              overtone=OVERTONE)
        far += space.pan(trill, rng.uniform(-1, 1))
    hiss = space.muffle(far, loop, 9000)
    cicadas = sum(space.pan(cicada(loop, rng, centre), side) for centre, side in [(5200, -0.45), (6400, 0.6)])
    canopy = loop.zeros(2)
    for at in events.spaced(loop, rng, 10, 18):
        calls.place(loop, canopy, bs.song(rng, TINAMOU, loop.rate), at, rng.uniform(60, 120), rng.uniform(-0.9, -0.2))
    for at in events.spaced(loop, rng, 12, 22):
        calls.place(loop, canopy, 1.2 * bs.song(rng, RINGER, loop.rate), at, rng.uniform(70, 150), rng.uniform(0.1, 0.9))
    for bout in calls.bouts(loop, rng, (22, 36), (4, 9), (0.15, 0.5)):
        # A flock going over: the squawks travel across.
        side = rng.uniform(-1, 1)
        for k, at in enumerate(bout):
            calls.place(loop, canopy, 0.6 * squawk(rng, loop.rate), at, rng.uniform(60, 100),
                        np.clip(side + 0.15 * k * np.sign(-side), -1, 1))
    for at in events.spaced(loop, rng, 25, 40):
        calls.place(loop, canopy, 12.0 * roar(rng, loop.rate), at, rng.uniform(400, 700), rng.uniform(-0.6, 0.6))
    forest = space.room_response(loop.rate, rng, 1.8, bright_rt60_s=0.7, predelay_s=0.03, early=12,
                                 early_span_s=0.2)
    canopy = space.reverberate(loop, canopy, forest, wet=0.5)
    layers = dict(hiss=hiss, cicadas=cicadas, frogs=frogs(loop, rng), canopy=canopy, drips=drips(loop, rng, 3.0))
    out = trills / rms(trills)
    for name, layer in layers.items():
        out += 10 ** (LEVELS_DB[name] / 20) * layer / rms(layer)
    return space.reverberate(loop, out, forest, wet=0.1)
