"""Footsteps: a walker's gait round the loop, each step's ground force and the surface
grains that force sets off.

A walking foot lands heel first; the forefoot comes down a tenth of a second later and
the foot pushes off half a second after the heel, while the other foot already lands.
Granular ground answers the load as it rises: particles slip, knock and break in
proportion to how fast the force grows, go on settling a little after it, and grind as
the sole twists at push-off (Turchet et al., DAFx 2010; Cook's PhISEM). A surface is the
populations of those collisions (their pitch, sharpness and how heavy-tailed their
strengths are), the thump the ground gives, and where it has them, the stick-slip chatter
of compressed snow or the swish of loose leaves brushed by the swinging foot.
"""
from dataclasses import dataclass

import numpy as np
from scipy import signal

from ..loop import Loop
from . import space
from .filters import resonator_sos


@dataclass(frozen=True)
class Step:
    at: float            # heel contact, seconds on the loop
    foot: int            # −1 left, +1 right
    force: float         # about 1 for a full walking step
    toe_s: float         # heel contact to forefoot contact
    push_s: float        # heel contact to push-off
    rise_s: float        # how fast the heel's load rises


def gait(loop: Loop, rng: np.random.Generator, steps_per_second=(1.65, 1.95), jitter: float = 0.03,
         bout_s=(10.0, 28.0), pause_s=(1.4, 4.0)) -> list[Step]:
    """A walk round the loop: bouts of steps at a pace drawn per bout, each interval off
    by `jitter` (relative), the feet alternating with one a little firmer, and a pause
    between bouts in which the walker may shift their weight once or twice. The times
    are scaled so the last interval closes the circle like any other."""
    firmer = rng.choice([-1, 1])
    events: list[tuple[float, int, float, bool]] = []   # (gap before, foot, force, walking)
    total, foot = 0.0, 1
    while total < loop.seconds:
        pace = rng.uniform(*steps_per_second)
        rest = rng.uniform(*pause_s)
        count = max(4, int(rng.uniform(*bout_s) * pace))
        # The last bout takes what is left of the loop, so the scaling is slight.
        room = loop.seconds - total - rest
        if count / pace > room - 4 / pace:
            count = max(2, int(round(room * pace)))
        for k in range(count):
            # The first steps out of a pause come a little slower, the last one closes up.
            slow = 1.0 + (0.12 if k == 0 else 0.05 if k == 1 else 0.0) + (0.08 if k == count - 1 else 0.0)
            gap = slow * (1 + jitter * rng.standard_normal()) / pace
            force = rng.lognormal(0, 0.12) * (1.06 if foot == firmer else 0.96) * (0.8 if k == count - 1 else 1.0)
            events.append((gap, foot, force, True))
            total += gap
            foot = -foot
        shifts = rng.integers(0, 3)
        for when in np.sort(rng.uniform(0.3, 0.8, shifts)) * rest:
            events.append((when, int(rng.choice([-1, 1])), rng.uniform(0.2, 0.4), False))
        total += rest
        # The pause moves the clock on once its shifts are placed inside it.
        events.append((rest, 0, 0.0, False))
    scale = loop.seconds / total
    start = rng.uniform(0, loop.seconds)
    steps, clock = [], start
    for gap, foot, force, walking in events:
        if foot == 0:
            clock += gap * scale
            continue
        if walking:
            clock += gap * scale
            at = clock
        else:
            at = clock + gap * scale
        steps.append(Step(at=float(at % loop.seconds), foot=foot, force=float(force),
                          toe_s=float(rng.uniform(0.07, 0.13) if walking else rng.uniform(0.03, 0.08)),
                          push_s=float(rng.uniform(0.48, 0.58) if walking else rng.uniform(0.15, 0.3)),
                          rise_s=float(rng.uniform(0.012, 0.025) / max(force, 0.3) ** 0.5)))
    return sorted(steps, key=lambda s: s.at)


def _smoothstep(x: np.ndarray) -> np.ndarray:
    x = np.clip(x, 0, 1)
    return x * x * (3 - 2 * x)


def ground_force(step: Step, rate: int, seconds: float) -> tuple[np.ndarray, np.ndarray]:
    """The step's normal load (heel, then forefoot, released at push-off) and its shear
    (the sole's twist as the heel lands and as the toe pushes off), from heel contact."""
    t = np.arange(int(seconds * rate)) / rate
    heel = _smoothstep(t / step.rise_s)
    toe = _smoothstep((t - step.toe_s) / (2.5 * step.rise_s))
    release = 1 - _smoothstep((t - step.push_s) / 0.12)
    # The heel's impact overshoots before the weight settles onto the whole foot.
    impact = 0.35 * heel * np.exp(-np.maximum(t - step.rise_s, 0) / 0.035)
    load = step.force * (0.55 * heel + 0.45 * toe + impact) * release
    landing = np.exp(-0.5 * ((t - 0.5 * step.rise_s) / 0.02) ** 2)
    pushing = np.exp(-0.5 * ((t - step.push_s - 0.04) / 0.04) ** 2)
    shear = step.force * (0.4 * landing + pushing)
    return load, shear


@dataclass(frozen=True)
class Grains:
    """One population of particle collisions: how many a full step sets off, their pitch
    (log-uniform), their length in cycles, how heavy-tailed their strengths are (Pareto
    shape: lower is burstier), and what drives them: the rising load, the shear, and the
    settling that goes on for `settle_s` after the load."""
    per_step: float
    hz: tuple[float, float]
    cycles: tuple[float, float]
    tail: float = 2.5
    load: float = 1.0
    shear: float = 0.0
    settle: float = 0.0
    settle_s: float = 0.08
    gain: float = 1.0


@dataclass(frozen=True)
class Surface:
    grains: tuple[Grains, ...]
    thud_hz: float = 90.0           # the ground's low answer to the heel
    thud: float = 0.0
    thud_decay_s: float = 0.08
    squeak_hz: tuple[float, float] | None = None   # stick-slip rate, from light load to full
    squeak_band: tuple[float, float] = (900.0, 3000.0)
    squeak: float = 0.0
    squeak_chance: float = 1.0
    squeak_s: float = 0.06
    swish: float = 0.0               # loose material brushed by the foot before it lands
    swish_band: tuple[float, float] = (1500.0, 9000.0)
    swish_s: float = 0.15
    seconds: float = 1.0             # how long one step's sound is kept


def _grain_times(rng, drive: np.ndarray, count: float) -> np.ndarray:
    """Sample indices of a Poisson number of grains, spread as `drive` is."""
    cumulative = np.cumsum(drive)
    if cumulative[-1] <= 0:
        return np.zeros(0, dtype=int)
    n = rng.poisson(count)
    return np.searchsorted(cumulative, rng.uniform(0, cumulative[-1], n))


def _collisions(rng, population: Grains, times: np.ndarray, level: np.ndarray, rate: int, length: int) -> np.ndarray:
    """The grains as damped sinusoids at random pitch, summed into one buffer."""
    out = np.zeros(length)
    if times.size == 0:
        return out
    hz = np.exp(rng.uniform(np.log(population.hz[0]), np.log(population.hz[1]), times.size))
    decay = rng.uniform(*population.cycles, times.size) / hz
    strength = (1 + rng.pareto(population.tail, times.size)) * np.sqrt(level[times])
    strength = np.minimum(strength, 12 * np.median(strength))
    # A collision's energy, not its peak, is what its strength sets: a longer ring is quieter.
    strength *= np.sqrt(1e-3 / decay)
    # Grains of like length together, each group as long as its longest ring needs.
    order = np.argsort(decay)
    for group in np.array_split(order, max(1, order.size // 128)):
        span = int(np.ceil(5 * decay[group].max() * rate)) + 1
        t = np.arange(span) / rate
        # A mode struck by an impulse starts from rest: a sine, not a step.
        ring = np.exp(-t / decay[group, None]) * np.sin(2 * np.pi * hz[group, None] * t)
        index = times[group, None] + np.arange(span)
        keep = index < length
        out += np.bincount(index[keep], weights=(strength[group, None] * ring)[keep], minlength=length)
    return out


def footstep(step: Step, surface: Surface, rate: int, rng: np.random.Generator) -> tuple[np.ndarray, int]:
    """One step's sound, and how many samples before heel contact it begins."""
    lead = int(surface.swish_s * rate) if surface.swish else 0
    load, shear = ground_force(step, rate, surface.seconds)
    length = lead + load.size
    loading = np.maximum(np.diff(load, prepend=0.0), 0)
    level = np.concatenate([np.zeros(lead), load + shear])
    out = np.zeros(length)
    for population in surface.grains:
        # Settling: the loading smeared by an exponential of `settle_s` (a one-pole filter).
        pole = np.exp(-1 / (population.settle_s * rate))
        settling = signal.lfilter([1 - pole], [1, -pole], loading)
        drive = (population.load * loading / max(loading.sum(), 1e-12)
                 + population.shear * shear / max(shear.sum(), 1e-12)
                 + population.settle * settling / max(settling.sum(), 1e-12))
        count = population.per_step * step.force * (population.load + population.shear + population.settle)
        times = lead + _grain_times(rng, drive, count)
        out += population.gain * _collisions(rng, population, times, np.maximum(level, 0.05), rate, length)
    if surface.thud:
        # The heel's loading, rung through the ground's low resonance.
        push = np.concatenate([np.zeros(lead), loading * rate * step.rise_s])
        out += surface.thud * signal.sosfilt(resonator_sos(surface.thud_hz, surface.thud_decay_s, rate), push)
    if surface.squeak and rng.uniform() < surface.squeak_chance:
        out[lead:] += surface.squeak * _stick_slip(step, surface, load, loading, rate, rng)
    if surface.swish:
        t = np.arange(lead) / rate
        brush = np.sin(np.pi * t / t[-1]) ** 2 * rng.standard_normal(lead)
        sos = signal.butter(2, surface.swish_band, btype="bandpass", fs=rate, output="sos")
        out[:lead] += surface.swish * step.force * signal.sosfilt(sos, brush)
    return out, lead


def _stick_slip(step, surface, load, loading, rate, rng) -> np.ndarray:
    """Compressed grains that catch and let go in a fast train: pulses at a rate that
    climbs with the load, while the load is still rising, rung through a band."""
    low, high = surface.squeak_hz
    norm = load / max(load.max(), 1e-9)
    pulse_rate = (low + (high - low) * norm) * (1 + 0.05 * rng.standard_normal())
    phase = np.cumsum(pulse_rate) / rate
    at = np.flatnonzero(np.diff(np.floor(phase), prepend=0.0) > 0)
    # Grains catch unevenly: each slip comes a little early or late.
    at = np.clip(at + np.round(rng.normal(0, 0.04, at.size) * rate / pulse_rate[at]).astype(int), 0, load.size - 1)
    # While the foot sinks in: strong as the load grows, dying away over `squeak_s` as
    # the pack stops giving.
    pole = np.exp(-1 / (surface.squeak_s * rate))
    gate = signal.lfilter([1 - pole], [1, -pole], loading)
    gate = (gate / max(gate.max(), 1e-12)) ** 2
    pulses = np.zeros(load.size)
    np.add.at(pulses, at, gate[at] * rng.uniform(0.5, 1.0, at.size))
    sos = signal.butter(2, surface.squeak_band, btype="bandpass", fs=rate, output="sos")
    # Each slip rings as loud as a collision does: the band's own ring peaks at one.
    ring_peak = np.abs(signal.sosfilt(sos, np.eye(1, int(0.01 * rate))[0])).max()
    return step.force * signal.sosfilt(sos, pulses) / ring_peak


def walk(loop: Loop, rng: np.random.Generator, steps: list[Step], surface: Surface, spread: float = 0.15) -> np.ndarray:
    """The steps on the loop in stereo: each foot a little to its side, each step fresh."""
    out = loop.zeros(2)
    for step in steps:
        sound, lead = footstep(step, surface, loop.rate, rng)
        position = step.foot * spread + rng.normal(0, 0.03)
        loop.add(out, space.pan(sound, position), int(round(step.at * loop.rate)) - lead)
    return out
