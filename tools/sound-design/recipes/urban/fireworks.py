"""烟花 fireworks: a display over the town, watched from a street a few hundred metres off.

Shells go up in irregular salvos, a lone one or two, then several in quick succession,
then a pause. Each leaves its mortar with a dull thump; some carry a whistle, a tone that
climbs as its tube burns down (from one or two kilohertz to three or four) and wavers in
the rushing air. High up the shell bursts: its report, a short pressure wave that the few
hundred metres of air have rounded and darkened, arrives a second or so after the flash;
then its stars burn out, some as a crackle of hundreds of tiny pops spreading across the
sky, some with a soft hiss. The buildings round the street give every report back as
echoes, a fraction of a second to a second later, and a long tail.
"""
import numpy as np
from scipy import signal

from designer.units import events, noise, scatter, space

SECONDS = 96
SEED = 41
QUALITY = 6

SPEED_OF_SOUND = 343.0
SALVO_GAPS_S = (3.0, 20.0)       # between one salvo's start and the next
LAUNCH_M = (180.0, 320.0)        # how far off the mortars stand
ECHO_WET = 0.55
BED = 0.004                      # the night's faint murmur, beside the loudest report


def n_wave(rate, length_s, distance_m):
    """A report as it arrives from afar: a pressure wave's N (a jump up, a fall through
    zero, a jump back), its edges rounded by the air over the distance."""
    n = max(8, int(length_s * rate))
    wave = np.linspace(1.0, -1.0, n)
    out = np.concatenate([np.zeros(8), wave, np.zeros(int(0.05 * rate))])
    return space.air(out, rate, distance_m) * distance_m


def thump(rng, rate, distance_m):
    """A mortar's lift charge: a dull low thud from the tube."""
    n = int(0.35 * rate)
    t = np.arange(n) / rate
    hz = rng.uniform(55, 90)
    body = np.sin(2 * np.pi * hz * t) * np.exp(-t / 0.05) * (1 - np.exp(-t / 0.003))
    puff = signal.sosfilt(signal.butter(2, 600, fs=rate, output="sos"), rng.standard_normal(n)) * np.exp(-t / 0.03)
    return space.air(body + 0.6 * puff, rate, distance_m) * distance_m


def whistle(rng, rate, seconds):
    """A whistle rising as its tube burns down: the air column shortens, so its tone
    climbs, wavering in the turbulent jet, a little hiss of burning with it; it fades as
    the shell climbs away."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    start, end = rng.uniform(900, 1900), rng.uniform(2800, 4200)
    hz = start * (end / start) ** (t / seconds)
    hz *= 1 + 0.012 * signal.sosfilt(signal.butter(2, 30, fs=rate, output="sos"), rng.standard_normal(n)) * 8
    phase = 2 * np.pi * np.cumsum(hz) / rate
    tone = np.sin(phase) + 0.3 * np.sin(2 * phase) + 0.1 * np.sin(3 * phase)
    hiss = signal.sosfilt(signal.butter(2, [2000, 9000], btype="bandpass", fs=rate, output="sos"),
                          rng.standard_normal(n))
    shape = np.clip(t / 0.08, 0, 1) * np.clip((seconds - t) / 0.05, 0, 1) / (1 + 1.5 * t / seconds)
    return (tone + 0.4 * hiss) * shape


def crackle(rng, rate, distance_m, position, seconds):
    """Crackling stars: hundreds of tiny pops over a second or few, most soon after the
    burst and thinning as the stars burn out, spread across the sky, each a click the
    distance has rounded."""
    count = int(rng.uniform(250, 700))
    at = rng.gamma(2.0, seconds / 5, count)
    width = int(0.004 * rate)
    grains = scatter.shaped_noise(rng, count, width, rate, lambda f: noise.smooth_band(f, 800, 6000))
    grains *= scatter.envelope(width, rate, 0.0001, rng.uniform(0.0003, 0.0012, count))
    grains *= np.minimum(1 + rng.pareto(2.0, count), 8.0)[:, None]
    n = int((seconds * 2.5 + 0.1) * rate)
    pair = scatter.lay_pair(n, np.minimum((at * rate).astype(int), n - width - 1), grains,
                            np.clip(position + rng.normal(0, 0.25, count), -1, 1))
    dull = signal.sosfilt(signal.butter(1, float(np.clip(20000 / (1 + distance_m / 40), 800, 20000)), fs=rate,
                                        output="sos"), pair)
    return dull


def hiss_tail(rng, rate, seconds):
    """Stars burning with a soft rushing hiss, fading over a few seconds."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    x = signal.sosfilt(signal.butter(2, [1500, 7000], btype="bandpass", fs=rate, output="sos"), rng.standard_normal(n))
    return x * np.clip(t / 0.2, 0, 1) * np.exp(-t / (seconds / 3))


def shell(loop, rng, out, launch_s, position):
    """One shell: its launch, perhaps a whistle, its burst and its stars, each placed when
    its sound reaches the listener."""
    rate = loop.rate
    ground_m = rng.uniform(*LAUNCH_M)
    loop.add(out, space.pan(0.12 * thump(rng, rate, ground_m) / ground_m, position),
             float(launch_s + ground_m / SPEED_OF_SOUND))
    ascent = rng.uniform(1.6, 3.0)
    if rng.uniform() < 0.4:
        loop.add(out, space.pan(0.05 * space.air(whistle(rng, rate, ascent * 0.9), rate, ground_m), position),
                 float(launch_s + 0.1 + ground_m / SPEED_OF_SOUND))
    height = rng.uniform(100, 220)
    burst_m = float(np.hypot(ground_m, height))
    heard = launch_s + ascent + burst_m / SPEED_OF_SOUND
    size = rng.lognormal(0, 0.35)
    # A big shell's wave lengthens as it travels: some ten milliseconds by the time it arrives.
    report = n_wave(rate, rng.uniform(0.006, 0.016) * size, burst_m) * size / burst_m
    loop.add(out, space.pan(report, position + rng.normal(0, 0.05)), float(heard))
    kind = rng.uniform()
    if kind < 0.55:
        stars = crackle(rng, rate, burst_m, position, rng.uniform(1.2, 3.0))
        loop.add(out, 0.09 * size * stars / burst_m, float(heard + rng.uniform(0.3, 0.8)))
    elif kind < 0.85:
        tail = hiss_tail(rng, rate, rng.uniform(2.0, 4.0))
        loop.add(out, space.pan(0.0006 * size * tail, position), float(heard + 0.1))


def render(loop, rng):
    out = loop.zeros(2)
    for start in events.spaced(loop, rng, *SALVO_GAPS_S):
        count = int(rng.choice([1, 1, 2, 3, 4, 6, 8]))
        position = rng.uniform(-0.6, 0.6)
        at = start
        for _ in range(count):
            shell(loop, rng, out, at, float(np.clip(position + rng.normal(0, 0.2), -0.9, 0.9)))
            at += rng.uniform(0.25, 1.4)
    peak = np.max(np.abs(out))
    town = space.room_response(loop.rate, rng, 2.6, bright_rt60_s=0.9, predelay_s=0.12, early=10, early_span_s=1.1)
    night = noise.coloured(loop, rng, -6.0, channels=2, low_hz=30, high_hz=2000)
    return space.reverberate(loop, out, town, ECHO_WET) + BED * peak * night
