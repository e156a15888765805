"""图书馆 library: a reading room, almost silent.

A room of 28 × 18 × 5 m lined with full shelves, carpeted, under an absorbent ceiling:
it rings for about half a second and swallows what little is said. The ventilation
breathes from the ceiling diffusers all the time, a soft broad hiss over the ducts'
low rumble and the faint hum of the fan's blades; everything else is small and
scattered over it. Readers at the desks around turn pages now and then: the sheet
lifting with a swish, its fibres crackling as it bends, a soft flap as it settles.
Someone walks across the carpet in soft shoes; a chair is pushed back, its feet
rubbing on the carpet, and set down; a book is shut on a desk; two people whisper a few words, breath through
the vowels' formants with the hiss of their consonants.
"""
import numpy as np
from scipy import signal

from designer.units import creaks, events, footsteps, modal, modulation, noise, people, rooms

SECONDS = 80
SEED = 2
QUALITY = 5

READING_ROOM = rooms.Room((28, 18, 5), walls={"books": 0.6, "plaster": 0.3, "glass": 0.1}, floor="carpet",
                          ceiling="acoustic tile")
LISTENER = (12.0, 8.0, 1.2)        # seated at a desk
READERS = ((9.0, 6.0, 1.0), (15.5, 10.5, 1.0), (6.0, 12.0, 1.0), (20.0, 5.0, 1.0))
FAN_HZ = 6 * 880 / 60              # the air handler's blade-passing tone: six blades at 880 rpm
VENT, PAGES, STEPS, CHAIR, WHISPER, BOOK = 1.0, 0.16, 0.19, 0.24, 0.083, 0.08

CARPET = footsteps.Surface(
    grains=(
        # The sole brushing and pressing carpet fibres: a faint soft hiss, no knocks.
        footsteps.Grains(per_step=140, hz=(1200, 5000), cycles=(1.0, 2.0), tail=4.0, load=1.0, shear=0.8,
                         gain=0.08),
    ),
    thud_hz=70, thud=0.5, thud_decay_s=0.05, seconds=0.8,
)


def ventilation(loop, rng):
    """The diffusers' hiss (broad, falling above 1 kHz), the ducts' low rumble, and the
    fan's blade tone and its first harmonic, faint; all of it diffuse and steady,
    breathing a little as the dampers move."""
    hiss = noise.spectral(loop, rng, lambda f: noise.smooth_band(f, 150, 9000) / np.sqrt(1 + (f / 1200) ** 2),
                          channels=2)
    rumble = noise.band(loop, rng, 30, 250, channels=2, slope_db_per_octave=-4)
    t = loop.times()
    # A whole number of cycles a loop, and a slow waver of the fan's speed.
    wobble = 1 + 0.004 * modulation.wander(loop, rng, 0.05, 0.3)
    hz = round(FAN_HZ * loop.seconds) / loop.seconds
    phase = 2 * np.pi * np.cumsum(hz * wobble) / loop.rate
    phase -= t / loop.seconds * (phase[-1] - round(phase[-1] / (2 * np.pi)) * 2 * np.pi)
    tone = np.sin(phase) + 0.4 * np.sin(2 * phase + 1.0)
    breath = modulation.positive(modulation.wander(loop, rng, 0.02, 0.1), 0.08)
    return (0.5 * hiss + 0.6 * rumble + 0.05 * np.stack([tone, tone])) * breath


def page_turn(rng, rate):
    """A sheet lifted and laid over: a swish of air and paper rising and falling over a
    third of a second, crackles of its fibres as it bends, and the flap as it lands."""
    seconds = rng.uniform(0.3, 0.55)
    n = int((seconds + 0.15) * rate)
    t = np.arange(n) / rate
    shape = np.sin(np.pi * np.clip(t / seconds, 0, 1)) ** 2
    swish = signal.sosfilt(signal.butter(2, [900, 9000], "bandpass", fs=rate, output="sos"), rng.standard_normal(n))
    out = 0.25 * swish * shape
    for at in np.sort(rng.uniform(0.1, 0.9, rng.integers(4, 14))) * seconds:
        out += 0.5 * rng.uniform(0.2, 1.0) * _crackle(rng, rate, n, int(at * rate))
    flap = modal.strike(modal.modes(rng.uniform(180, 320) * np.array([1, 2.3]), [0.04, 0.02], [1, 0.4], rate,
                                    0.08, rng), rate, 0.004)
    i = int(seconds * rate)
    out[i:i + flap.size] += 0.3 * flap[: n - i]
    return out


def _crackle(rng, rate, n, at):
    """One fibre giving as the sheet bends: a short bright tick."""
    out = np.zeros(n)
    k = int(rng.uniform(0.0005, 0.002) * rate)
    tick = rng.standard_normal(k) * np.exp(-np.arange(k) / (k / 3))
    tick = signal.sosfilt(signal.butter(2, 2500, "highpass", fs=rate, output="sos"), tick)
    out[at:at + k] = tick[: n - at]
    return out


def chair(rng, rate):
    """A chair pushed back: its feet rub over the carpet's pile (a rough, low stick-slip
    through the frame's modes and the fibres' hiss), then it is set down."""
    seconds = rng.uniform(0.5, 0.9)
    rub = creaks.creak(rng, rate, seconds, slips_hz=(60, 160), modes_hz=(150, 900), modes=5)
    n = rub.size + int(0.3 * rate)
    out = np.zeros(n)
    out[: rub.size] += 0.5 * rub
    hiss = signal.sosfilt(signal.butter(2, [1500, 6000], "bandpass", fs=rate, output="sos"), rng.standard_normal(rub.size))
    out[: rub.size] += 0.15 * hiss * np.sin(np.pi * np.linspace(0, 1, rub.size))
    thump = modal.strike(modal.modes(rng.uniform(90, 140) * np.array([1, 2.1, 3.7]), [0.06, 0.04, 0.03],
                                     [1, 0.5, 0.3], rate, 0.15, rng), rate, 0.006)
    i = rub.size + int(0.1 * rate)
    out[i:i + thump.size] += 0.8 * thump[: n - i]
    return out


def book_closed(rng, rate):
    """A book shut on a desk: its covers clap together (a short, broad slap of air
    squeezed out), and the desk's top knocks under it."""
    n = int(0.2 * rate)
    t = np.arange(n) / rate
    slap = rng.standard_normal(n) * np.exp(-t / 0.004) * (1 - np.exp(-t / 0.0004))
    slap = signal.sosfilt(signal.butter(2, [600, 9000], "bandpass", fs=rate, output="sos"), slap)
    desk = modal.strike(modal.modes(rng.uniform(160, 240) * np.array([1, 1.9, 3.1, 4.6]), [0.05, 0.035, 0.025, 0.02],
                                    [1, 0.6, 0.4, 0.25], rate, 0.19, rng), rate, 0.002)
    out = 2.5 * slap
    out[: desk.size] += 0.5 * desk
    return out


def render(loop, rng):
    scene = rooms.Scene(loop, READING_ROOM, rng, LISTENER)
    for place in READERS:
        for at in events.spaced(loop, rng, 12, 40):
            scene.add(PAGES * page_turn(rng, loop.rate), float(at), place)
    # One walker crossing the room, once or twice a loop.
    steps = footsteps.gait(loop, rng, steps_per_second=(1.6, 1.8), bout_s=(7.0, 11.0), pause_s=(20.0, 40.0))
    bout = np.cumsum(np.diff([s.at for s in steps], prepend=-10.0) > 1.5)
    for step, k in zip(steps, bout):
        # Each bout a walk between two places across the room, the other way next time.
        mine = [s.at for s, b in zip(steps, bout) if b == k]
        progress = (step.at - mine[0]) / max(mine[-1] - mine[0], 1e-3)
        start, end = (np.array([3.0, 15.0]), np.array([25.0, 3.0]))[:: 1 if k % 2 else -1]
        where = start + (end - start) * progress
        sound, lead = footsteps.footstep(step, CARPET, loop.rate, rng)
        scene.add(STEPS * sound, int(round(step.at * loop.rate)) - lead, (float(where[0]), float(where[1]), 0.05))
    for at, place in zip(events.spaced(loop, rng, 30, 45), [(10.0, 4.0, 0.3), (17.0, 11.0, 0.3)]):
        scene.add(CHAIR * chair(rng, loop.rate), float(at), place)
    for at in events.spaced(loop, rng, 25, 40):
        # Two readers at the next desk, a few words each.
        for k, place in enumerate([(16.0, 9.5, 1.1), (16.8, 10.2, 1.1)]):
            phrase = people.whisper(rng, loop.rate, rng.uniform(1.0, 2.2))
            scene.add(WHISPER * phrase, float(at) + k * rng.uniform(2.2, 3.0), place)
    for at, place in zip(events.spaced(loop, rng, 30, 50), [(7.0, 10.0, 0.8), (19.0, 12.0, 0.8)]):
        scene.add(BOOK * book_closed(rng, loop.rate), float(at), place)
    return scene.render() + VENT * 0.004 * ventilation(loop, rng)
