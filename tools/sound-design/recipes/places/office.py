"""办公室 office: an open-plan office on a working afternoon, heard from a desk.

The air conditioning breathes steadily from the ceiling's diffusers, a soft broadband
rush weighted low. Around the floor people type: each typist in bursts of a few words
at five to eight keys a second, each key a plastic click as it goes down, a thock as it
bottoms out and a tick as it comes back, the space bar lower and heavier, a pause to
think, a mouse click. A few people talk quietly at their desks now and then, too far
and too few to follow. Far across the floor a phone rings, its warbling trill in
bursts, until someone answers; once a printer wakes, whirs, and feeds its pages through
with a clunk and a roll each. The ceiling's tiles and the carpet keep the room dead,
its reverberation about half a second.
"""
import numpy as np
from scipy import signal

from designer.units import babble, crowd_space, events, filters, modal, modulation, rooms

SECONDS = 78
SEED = 17
QUALITY = 5

ROOM = rooms.Room((22.0, 14.0, 2.8), walls={"plaster": 0.5, "glass": 0.5}, floor="carpet",
                  ceiling="acoustic tile")
LISTENER = (8.0, 6.0, 1.2)
DESKS = [(6.5, 5.0, 0.75), (9.5, 7.5, 0.75), (5.0, 9.0, 0.75), (12.0, 4.0, 0.75), (14.0, 9.5, 0.75),
         (3.0, 3.5, 0.75)]
PHONE_AT = (19.5, 12.0, 0.8)
PRINTER_AT = (16.0, 1.5, 1.0)
DIFFUSERS = [(6.0, 4.0, 2.8), (12.0, 10.0, 2.8)]

TALKERS = 5
KEYS_PER_S = (5.0, 8.0)
AIR = 0.03
TALK = 0.06


def keystroke(rng, rate, heavy=False):
    """One key: the switch's click as the cap goes down, the cap bottoming out on the
    plate a few milliseconds later (a thock, lower), and the tick of its return."""
    n = int(0.16 * rate)
    out = np.zeros(n)
    down = modal.modes(rng.uniform(2500, 4500) * np.array([1, 1.8, 2.9]), [0.006, 0.004, 0.003],
                       [1, 0.5, 0.3], rate, 0.02, rng)
    bottom_hz = rng.uniform(350, 600) if heavy else rng.uniform(900, 1500)
    thock = modal.modes(bottom_hz * np.array([1, 2.2, 3.7]), [0.02, 0.012, 0.008], [1, 0.5, 0.3], rate, 0.04, rng)
    up = modal.modes(rng.uniform(3000, 5000) * np.array([1, 2.1]), [0.004, 0.003], [1, 0.4], rate, 0.01, rng)
    at = int(rng.uniform(0.004, 0.01) * rate)
    release = int(rng.uniform(0.06, 0.12) * rate)
    out[: down.size] += 0.5 * down
    out[at:at + thock.size] += (1.6 if heavy else 1.0) * thock
    out[release:release + up.size] += 0.3 * up
    return out * rng.lognormal(0, 0.25)


def typing(loop, rng):
    """One typist round the loop: bursts of a few words, keys five to eight a second
    with a space after every five or so, pauses of seconds to think, a mouse click now
    and then. Times and sounds, as a mono sound of the loop."""
    rate = loop.rate
    out = loop.zeros()
    pace = rng.uniform(*KEYS_PER_S)
    at = rng.uniform(0, loop.seconds)
    end = at + loop.seconds - 2.0
    while at < end:
        for _ in range(int(rng.integers(8, 40))):
            heavy = rng.uniform() < 0.18
            loop.add(out, keystroke(rng, rate, heavy), float(at % loop.seconds))
            at += rng.lognormal(np.log(1 / pace), 0.3)
        at += rng.exponential(3.0) + 0.5
        if rng.uniform() < 0.4:
            click = modal.modes(rng.uniform(2500, 3500) * np.array([1, 2.3]), [0.01, 0.006], [1, 0.4], rate, 0.03, rng)
            loop.add(out, 0.4 * click, float(at % loop.seconds))
            at += rng.uniform(0.5, 2.0)
    return out


def phone(rng, rate):
    """A desk phone's electronic ring: two tones alternated twenty times a second, a
    second and a half on and three off, four times, and answered."""
    rings = int(rng.integers(3, 6))
    n = int(rings * 4.5 * rate)
    t = np.arange(n) / rate
    tones = np.where((t * 20) % 1 < 0.5, 1020.0, 1330.0)
    phase = 2 * np.pi * np.cumsum(tones) / rate
    on = ((t % 4.5) < 1.5) & (t < rings * 4.5 - 3.0)
    gate = signal.sosfiltfilt(signal.butter(1, 150, fs=rate, output="sos"), on.astype(float))
    # A small loudspeaker in a plastic case: the tone's odd harmonics, its top rolled off.
    tone = np.sin(phase) + 0.3 * np.sin(3 * phase) + 0.15 * np.sin(5 * phase)
    return signal.sosfilt(signal.butter(2, [400, 5000], btype="bandpass", fs=rate, output="sos"), tone * gate)


def printer(rng, rate):
    """A laser printer printing a few pages: its fan and motor winding up, then for
    each page a pick-up clunk, the rollers' rolling whir and the page dropped out."""
    pages = int(rng.integers(3, 7))
    seconds = 3.0 + pages * 2.4 + 2.0
    n = int(seconds * rate)
    t = np.arange(n) / rate
    noise = signal.sosfilt(signal.butter(2, [150, 4000], btype="bandpass", fs=rate, output="sos"),
                           rng.standard_normal(n))
    running = np.clip(t / 1.5, 0, 1) * np.clip((seconds - t) / 1.0, 0, 1)
    motor_hz = rng.uniform(280, 340)
    motor = np.sin(2 * np.pi * motor_hz * t) + 0.5 * np.sin(2 * np.pi * 2 * motor_hz * t + 1)
    out = running * (0.25 * noise + 0.08 * motor)
    for page in range(pages):
        at = 3.0 + page * 2.4
        clunk = modal.strike(modal.modes([160, 420, 900], [0.06, 0.04, 0.03], [1, 0.5, 0.3], rate, 0.15, rng),
                             rate, 0.003)
        i = int(at * rate)
        out[i:i + clunk.size] += 0.8 * clunk[: n - i]
        # The sheet through the rollers: a brighter rolling for about two seconds.
        roll = ((t > at + 0.2) & (t < at + 2.0)) * signal.sosfilt(
            signal.butter(2, [1500, 7000], btype="bandpass", fs=rate, output="sos"), rng.standard_normal(n))
        out += 0.12 * roll
    return out


def render(loop, rng):
    rate = loop.rate
    scene = rooms.Scene(loop, ROOM, rng, LISTENER)
    for desk in DESKS:
        scene.add(0.25 * typing(loop, rng), 0, desk)
    scene.add(0.05 * phone(rng, rate), rng.uniform(0, loop.seconds), PHONE_AT)
    scene.add(0.4 * printer(rng, rate), rng.uniform(0, loop.seconds), PRINTER_AT)
    # The air conditioning: diffusers' rush weighted low, breathing a little.
    for place in DIFFUSERS:
        air = filters.butter(rng.standard_normal(loop.length), loop, "bandpass", [40, 6000])
        air = filters.butter(air, loop, "lowpass", 500, order=1)
        swell = modulation.positive(modulation.stretch(modulation.wander(loop, rng, 0.01, 0.1, loop.length // 480),
                                                       loop.length), 0.08)
        scene.add(AIR * air / np.std(air) * swell, 0, place)
    things = scene.render()
    response, critical = crowd_space.reverberation(ROOM, rate, rng, LISTENER, (12.0, 8.0, 1.2))
    talk = babble.crowd(loop, rng, talkers=TALKERS, distance_m=(4.0, 14.0), room=response, critical_m=critical,
                        laughter=0.03, lulls=0.4)
    return things + TALK * talk
