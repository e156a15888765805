"""实验室 laboratory: a working lab, its machines running, someone at the bench.

A room of 12 × 8 × 3.2 m, plaster and glass over a vinyl floor, an absorbent ceiling:
it rings for about half a second. The fume hood's fan draws air all the time (a broad
rush over its blades' tone, seven blades at 1450 rpm), a freezer's compressor hums at
twice the mains (50 Hz) with its harmonics, a computer's fan whines faintly. An
instrument beeps now and then, a timer calls three times; glassware clinks as beakers
and tubes are set down and racked, each a small glass shell ringing at its own modes.
Once a loop the centrifuge is started: its motor whines up through its speeds to
4000 rpm with a rising rush of air, runs, and later winds down, beeping when done.
"""
import numpy as np
from scipy import signal

from designer.units import events, footsteps, modal, modulation, noise, rooms, space

SECONDS = 84
SEED = 9
QUALITY = 5

LAB = rooms.Room((12, 8, 3.2), walls={"plaster": 0.6, "glass": 0.4}, floor="tiles", ceiling="acoustic tile")
LISTENER = (5.0, 4.0, 1.4)
HOOD = (11.0, 1.5, 2.2)
FREEZER = (1.0, 7.0, 1.0)
COMPUTER = (7.0, 6.5, 0.9)
BENCH = (6.5, 2.5, 1.0)
CENTRIFUGE = (3.0, 1.5, 1.0)
INSTRUMENT = (8.5, 6.8, 1.3)
HOOD_BLADE_HZ = 7 * 1450 / 60
MAINS_HZ = 50.0
FAN, FREEZE, PC, BEEPS, GLASS, SPIN, STEPS = 0.012, 0.025, 0.0053, 0.028, 0.2, 0.032, 0.082

VINYL = footsteps.Surface(
    grains=(footsteps.Grains(per_step=12, hz=(1500, 5000), cycles=(1.5, 3.0), tail=3.0, load=1.0, shear=0.6,
                             gain=0.3),),
    thud_hz=110, thud=0.4, thud_decay_s=0.03, seconds=0.7,
)


def tone(loop, hz, harmonics, rng, waver=0.0):
    """A steady machine tone of whole cycles a loop, with its harmonics (k, level)."""
    t = loop.times()
    base = round(hz * loop.seconds) / loop.seconds
    phase = 2 * np.pi * base * t
    if waver:
        phase += waver * modulation.wander(loop, rng, 0.05, 0.5)
    return sum(a * np.sin(k * phase + rng.uniform(0, 2 * np.pi)) for k, a in harmonics)


def hood(loop, rng):
    """The fume hood's fan: air rushing through its baffles and the blades' tone."""
    rush = noise.spectral(loop, rng, lambda f: noise.smooth_band(f, 60, 8000) / np.sqrt(1 + (f / 700) ** 2))
    return rush + 0.15 * tone(loop, HOOD_BLADE_HZ, [(1, 1.0), (2, 0.4), (3, 0.15)], rng, waver=2.0)


def freezer(loop, rng):
    """The compressor's hum at twice the mains and its harmonics, a little rattle."""
    hum = tone(loop, 2 * MAINS_HZ, [(1, 1.0), (2, 0.5), (3, 0.3), (4, 0.15), (6, 0.08)], rng)
    return hum + 0.2 * noise.band(loop, rng, 80, 600)


def computer(loop, rng):
    """A computer's small fan: a thin whine near 2.4 kHz and a hiss."""
    return tone(loop, 2400, [(1, 1.0), (2, 0.2)], rng, waver=6.0) + 0.5 * noise.band(loop, rng, 1500, 9000)


def beep(rate, hz, seconds, count=1, gap_s=0.12):
    """An instrument's beep: a square-ish tone from a small piezo, `count` times."""
    n = int(seconds * rate)
    t = np.arange(n) / rate
    one = (np.sin(2 * np.pi * hz * t) + 0.3 * np.sin(6 * np.pi * hz * t)) * np.clip(np.minimum(t, t[-1] - t) / 0.004, 0, 1)
    out = np.zeros(int((count * (seconds + gap_s)) * rate))
    for k in range(count):
        i = int(k * (seconds + gap_s) * rate)
        out[i:i + n] += one
    return out


def clink(rng, rate):
    """Glass set down or touched: a thin glass shell's ring modes (near those of a bell's
    shell, 1 : 2.8 : 5.4) at the vessel's own pitch, ringing briefly, struck hard."""
    f0 = np.exp(rng.uniform(np.log(1400), np.log(4200)))
    ring = modal.modes(f0 * np.array([1.0, 2.78, 5.3]) * rng.uniform(0.98, 1.02, 3), rng.uniform(0.15, 0.5) * np.array([1, 0.5, 0.3]),
                       np.array([1.0, 0.5, 0.25]) * rng.uniform(0.6, 1.0, 3), rate, 0.6, rng)
    return modal.strike(ring, rate, 0.0002) * rng.uniform(0.3, 1.0)


def centrifuge(loop, rng):
    """One run: the motor brought up to 4000 rpm over a quarter minute (its whine at
    the rotor's rate and the motor's poles, the air in the bowl rushing louder with
    speed), held, then wound down, and its done beep."""
    up_s, run_s, down_s = rng.uniform(18, 24), rng.uniform(20, 30), rng.uniform(15, 20)
    total = up_s + run_s + down_s
    n = int(total * loop.rate)
    t = np.arange(n) / loop.rate
    speed = np.where(t < up_s, (t / up_s) ** 0.7, np.where(t < up_s + run_s, 1.0, np.clip(1 - (t - up_s - run_s) / down_s, 0, 1) ** 1.5))
    rev = 4000 / 60 * speed
    phase = 2 * np.pi * np.cumsum(rev) / loop.rate
    whine = sum(a * np.sin(k * phase) for k, a in [(1, 0.4), (2, 0.3), (8, 0.5), (16, 0.35), (24, 0.2)])
    air = signal.sosfilt(signal.butter(2, [200, 5000], "bandpass", fs=loop.rate, output="sos"), rng.standard_normal(n))
    out = 1.2 * whine * speed + air * speed ** 2
    return out, total


def render(loop, rng):
    scene = rooms.Scene(loop, LAB, rng, LISTENER)
    scene.add(FREEZE * freezer(loop, rng), 0, FREEZER)
    scene.add(PC * computer(loop, rng), 0, COMPUTER)
    run, seconds = centrifuge(loop, rng)
    started = rng.uniform(0, loop.seconds)
    scene.add(SPIN * run, started, CENTRIFUGE)
    scene.add(BEEPS * beep(loop.rate, 2900, 0.15, count=3), started + seconds + 0.5, CENTRIFUGE)
    for at in events.spaced(loop, rng, 9, 25):
        kind = rng.integers(3)
        sound = [beep(loop.rate, 3100, 0.08), beep(loop.rate, 2000, 0.25, count=2, gap_s=0.05),
                 beep(loop.rate, 4000, 0.1, count=3, gap_s=0.1)][kind]
        scene.add(BEEPS * sound, float(at), INSTRUMENT)
    # Work at the bench: bursts of glass set down, touched and racked.
    for at in events.clustered(loop, rng, 0.07, 4, 0.8):
        scene.add(GLASS * clink(rng, loop.rate), float(at), (BENCH[0] + rng.uniform(-0.8, 0.8), BENCH[1], BENCH[2]))
    steps = footsteps.gait(loop, rng, bout_s=(3.0, 6.0), pause_s=(15.0, 30.0))
    for step in steps:
        sound, lead = footsteps.footstep(step, VINYL, loop.rate, rng)
        scene.add(STEPS * sound, int(round(step.at * loop.rate)) - lead, (4.0 + 3 * np.sin(step.at), 3.0, 0.05))
    out = scene.render()
    # The hood draws all the time; in a small room its air fills everything alike.
    rush = hood(loop, rng)
    return out + FAN * space.widen(loop, rng, rush)
