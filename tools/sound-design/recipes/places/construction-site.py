"""施工现场 construction site: a building site heard from across the street.

Thirty to forty metres away, between the facades of a street: an excavator's diesel
idling and working (four cylinders firing at rpm / 30 a second, each firing a puff
through the exhaust and a knock of the block, revving up as it digs), a carpenter
nailing (bouts of blows, the hammer's bright ring on the nail and the thud of the
wood, the last blows dull as the head sinks in), a rotary hammer drill biting into
concrete (its motor's whine and the hammer's fifty blows a second), an angle grinder
cutting steel (spinning up to 10 000 rpm with a rising whine, screaming while it
cuts, running down), and a reversing lorry's beeper. The air takes the highs off with
the distance; the facades across send it back; the city's traffic rumbles beneath.
"""
import numpy as np
from scipy import signal

from designer.units import events, filters, modal, modulation, noise, rooms, scatter

SECONDS = 90
SEED = 4
QUALITY = 5

STREET = rooms.Room((90, 30, 22), walls={"concrete": 0.45, "glass": 0.25, "open": 0.3}, floor="concrete",
                    ceiling="open")
LISTENER = (45.0, 3.0, 1.6)          # on the pavement across the street
EXCAVATOR = (38.0, 27.0, 1.5)
CARPENTER = (55.0, 25.0, 4.0)        # on the scaffold
DRILL = (47.0, 28.0, 7.0)
GRINDER = (30.0, 24.0, 2.0)
LORRY = (62.0, 22.0, 1.2)
ENGINE, HAMMER, DRILLING, GRINDING, BEEPER, CITY = 0.8, 2.1, 0.23, 0.15, 0.075, 0.005


def rpm_firing(loop, rng):
    """The excavator's firing rate over the loop: idle near 1500 rpm, up to 2100 as it
    digs in bouts; a whole number of firings a loop, so the seam is one more firing."""
    dig = np.clip(modulation.stretch(modulation.wander(loop, rng, 0.03, 0.15, loop.length // 100), loop.length), -1, 1.5)
    rpm = 1500 + 300 * np.clip(dig, 0, None) * 2
    firing = 4 * rpm / 120
    total = firing.sum() / loop.rate
    return firing * round(total) / total, dig


def diesel(loop, rng):
    """Each firing a puff of exhaust (the pipe's resonances) and a knock of the block (a
    burst of clatter, fresh each time); no two firings quite alike in strength or time,
    louder under load."""
    firing, dig = rpm_firing(loop, rng)
    phase = np.cumsum(firing) / loop.rate
    at = np.flatnonzero(np.diff(np.floor(phase), prepend=0.0) > 0)
    period = loop.rate / firing[at]
    at = (at + np.round(rng.normal(0, 0.03, at.size) * period).astype(int)) % loop.length
    load = 1 + 0.6 * np.clip(dig[at], 0, None)
    puffs = np.bincount(at, load * rng.uniform(0.6, 1.0, at.size), minlength=loop.length)
    exhaust = sum(g * filters.circular_sos(puffs, filters.resonator_sos(hz, 0.03, loop.rate))
                  for hz, g in [(90, 1.0), (260, 0.5), (520, 0.2)])
    clatter = scatter.pulses(loop.length, loop.rate, at, load * rng.uniform(0.3, 1.0, at.size), 0.004, 0.0005)
    block = filters.butter(clatter * noise.band(loop, rng, 700, 4000), loop, "bandpass", [700, 4000])
    return exhaust + 0.08 * block


def nailing(rng, rate):
    """A bout of blows on a nail: each the steel's bright ring and the wood's thud,
    the ring giving way to a dull thud as the nail goes home."""
    blows = int(rng.integers(4, 11))
    gap = 1 / rng.uniform(1.6, 2.4)
    out = np.zeros(int((blows * gap + 0.6) * rate))
    for k in range(blows):
        home = k / max(blows - 1, 1)
        ring = modal.modes(rng.uniform(2600, 3200) * np.array([1, 2.7, 5.2]), [0.06, 0.03, 0.015],
                           [1, 0.5, 0.3], rate, 0.1, rng) * (1 - 0.8 * home)
        thud = modal.modes(rng.uniform(180, 260) * np.array([1, 2.3, 4.1]), [0.05, 0.03, 0.02],
                           [1, 0.5, 0.3], rate, 0.1, rng) * (0.6 + 0.6 * home)
        i = int((k * gap + abs(rng.normal(0, 0.02))) * rate)
        blow = modal.strike(ring + thud, rate, 0.0004) * rng.uniform(0.8, 1.0)
        out[i:i + blow.size] += blow[: out.size - i]
    return out


def drill(rng, rate):
    """A rotary hammer's burst: its motor's whine (brushes and gears), the piston's
    blows fifty times a second, and the concrete crushed under the bit."""
    seconds = rng.uniform(3.0, 8.0)
    n = int(seconds * rate)
    t = np.arange(n) / rate
    ramp = np.clip(t / 0.3, 0, 1) * np.clip((seconds - t) / 0.4, 0, 1)
    # The motor slows a little as the bit meets harder stone, never twice alike.
    load = signal.sosfiltfilt(signal.butter(1, 1.5, fs=rate, output="sos"), rng.standard_normal(n))
    motor = rng.uniform(300, 360) * (0.7 + 0.3 * ramp) * (1 + 0.03 * load / (np.std(load) or 1.0))
    phase = 2 * np.pi * np.cumsum(motor) / rate
    whine = sum(a * np.sin(k * phase) for k, a in [(1, 1.0), (2, 0.5), (3, 0.4), (7, 0.3)])
    blows = scatter.pulses(n, rate, np.arange(0, n, rate // 48), rng.uniform(0.6, 1.0, len(range(0, n, rate // 48))), 0.006)
    crush = signal.sosfilt(signal.butter(2, [600, 6000], "bandpass", fs=rate, output="sos"), rng.standard_normal(n))
    return ramp * (0.3 * whine + crush * (0.3 + blows))


def grinder(rng, rate):
    """An angle grinder: spun up to speed with a rising whine, cutting (the disc's
    scream, a broad bright noise ringing at the disc's modes, the motor dragged down
    as the disc bites harder and lets up), then running down."""
    seconds = rng.uniform(6.0, 12.0)
    n = int((seconds + 2.0) * rate)
    t = np.arange(n) / rate
    cutting = ((t > 1.5) & (t < seconds - 0.5)).astype(float)
    cutting = np.convolve(cutting, np.ones(rate // 20) / (rate // 20), "same")
    bite = signal.sosfilt(signal.butter(1, 2, fs=rate, output="sos"), rng.standard_normal(n))
    bite = np.clip(0.5 + bite / (np.std(bite) or 1.0) * 0.35, 0, 1) * cutting
    spin = np.clip(t / 1.0, 0, 1) ** 0.5 * np.clip(1 - (t - seconds) / 2.0, 0, 1) ** 2
    rev = rng.uniform(9500, 11000) / 60 * spin * (1 - 0.18 * bite)
    phase = 2 * np.pi * np.cumsum(rev) / rate
    whine = sum(a * np.sin(k * phase) for k, a in [(1, 0.6), (2, 0.4), (4, 0.3), (11, 0.25), (22, 0.15)])
    scream = signal.sosfilt(signal.butter(2, [2500, 11000], "bandpass", fs=rate, output="sos"), rng.standard_normal(n))
    for hz in rng.uniform(3000, 7000, 3):
        scream += 4 * signal.sosfilt(filters.resonator_sos(hz, 0.05, rate), rng.standard_normal(n) * 0.05)
    return 0.5 * whine * (0.5 + spin) + (0.3 + bite) * cutting * scream


def beeper(rng, rate):
    """A reversing lorry's alarm: a harsh tone near 1.2 kHz, half a second on and off."""
    cycles = int(rng.integers(6, 14))
    hz = rng.uniform(1150, 1250)
    n = int(cycles * rate)
    t = np.arange(n) / rate
    square = np.sign(np.sin(2 * np.pi * hz * t)) * 0.6 + np.sin(2 * np.pi * hz * t) * 0.4
    gate = (t % 1.0 < 0.5).astype(float)
    gate = np.convolve(gate, np.ones(96) / 96, "same")
    return signal.sosfilt(signal.butter(2, 5000, fs=rate, output="sos"), square * gate)


def render(loop, rng):
    scene = rooms.Scene(loop, STREET, rng, LISTENER)
    scene.add(ENGINE * diesel(loop, rng), 0, EXCAVATOR)
    for at in events.spaced(loop, rng, 6, 16):
        scene.add(HAMMER * nailing(rng, loop.rate), float(at), CARPENTER)
    for at in events.spaced(loop, rng, 15, 30):
        scene.add(DRILLING * drill(rng, loop.rate), float(at), DRILL)
    for at in events.spaced(loop, rng, 30, 45):
        scene.add(GRINDING * grinder(rng, loop.rate), float(at), GRINDER)
    for at in events.spaced(loop, rng, 40, 50):
        scene.add(BEEPER * beeper(rng, loop.rate), float(at), LORRY)
    city = noise.coloured(loop, rng, -5.0, channels=2, low_hz=30, high_hz=3000)
    city *= modulation.positive(modulation.wander(loop, rng, 0.02, 0.2), 0.4)
    return scene.render() + CITY * city
