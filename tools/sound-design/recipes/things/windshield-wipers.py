"""雨刮器 windshield wipers: sitting in a parked car with the engine idling, rain on the roof
and the glass, the wipers sweeping at 50 strokes a minute.

A crank drives the two arms through a linkage, so each blade's angle follows a cosine:
it sets off slowly, sweeps fastest mid-stroke and slows to a stop at each end. The rubber
drags over wet glass and pushes the water gathered since its last pass, a swish that
swells with the blade's speed, brightening as it hurries, its lip now and then juddering
briefly; where it turns round the lip flips over and the slack of the linkage takes up
with a dull thunk of the cowl, heavier at the bottom where the arms rest against their
stops. The driver's blade sweeps close in front on the left, the passenger's further off
to the right. Between strokes drops tick on the windscreen (a laminated pane, damped,
bright but brief) and drum on the roof's steel above; the small cabin boxes it all in.
The loop is a whole number of the wipers' cycles.
"""
import numpy as np
from scipy import signal

from designer.loop import SAMPLE_RATE
from designer.units import (drop_impacts, events, filters, machines, modal, modulation, noise, panels, rainfall,
                            scatter, space)

SECONDS = 72
SEED = 45
QUALITY = 5

STROKE_S = 1.2               # 50 strokes a minute, up and back a cycle
CYCLE_S = 2 * STROKE_S
RAIN_MM_H = 4.0
WINDSCREEN_M2 = 1.1
ROOF = dict(width_m=1.15, length_m=0.9, thickness_m=0.75e-3, radius_m=2.6)
ROOF_LOSS = 0.05
SWISH = 0.6
THUNK = 2.5
TICKS = 1.2                  # drops on the windscreen, beside the swish
DRUM = 0.13                  # the roof, beside the swish
ENGINE = 0.1
MOTOR = 0.012
# The two blades: where each sweeps between (−1 left … +1 right) and how near it is.
LIP_BAND = signal.butter(2, [600, 4000], "bandpass", fs=SAMPLE_RATE, output="sos")
BLADES = [dict(sweep=(-0.15, -0.75), level=1.0), dict(sweep=(0.2, 0.8), level=0.55)]


def blade_motion(loop):
    """Each blade's place through its sweep (0 at rest at the bottom, 1 at the top) and
    its speed (in sweeps a second), from the crank's steady turn."""
    machines.whole_turns(loop.seconds, CYCLE_S, loop.rate)
    phase = 2 * np.pi * loop.times() / CYCLE_S
    return 0.5 * (1 - np.cos(phase)), np.pi / CYCLE_S * np.abs(np.sin(phase))


def swish(loop, rng, place, speed, blade):
    """One blade's rubber on the wet glass: friction noise as loud as the blade is quick
    (and the more water it meets), brighter the faster it goes, with brief judders of the
    lip, heard from where along its sweep the blade is."""
    quick = speed / speed.max()
    # Water gathered since the last pass: more on the stroke after a longer wait.
    water = 1 + 0.15 * modulation.stretch(modulation.wander(loop, rng, 0.02, 0.2, 4000), loop.length)
    rub, bright = noise.band(loop, rng, 200, 5000, channels=2, slope_db_per_octave=-3.0)
    bright = filters.butter(bright, loop, "highpass", 2500)
    # The lip chatters at 40–70 Hz on a few strokes, as a wiper does on a patch of grime.
    chatter = np.ones(loop.length)
    for start in np.arange(0, loop.seconds, STROKE_S):
        if rng.uniform() < 0.3:
            hz = rng.uniform(40, 70)
            at, length = start + rng.uniform(0.3, 0.6), rng.uniform(0.12, 0.3)
            t = np.arange(loop.samples(length)) / loop.rate
            burst = 0.6 * np.sin(np.pi * t / length) ** 2 * np.sin(2 * np.pi * hz * t) ** 2
            loop.add(chatter, burst, float(at))
    level = blade["level"] * quick ** 2 * water * chatter
    mono = level * (rub + 0.3 * quick * bright)
    left, right = blade["sweep"]
    position = left + (right - left) * place
    angle = (np.clip(position, -1, 1) + 1) * np.pi / 4
    return np.stack([np.cos(angle) * mono, np.sin(angle) * mono])


def thunks(loop, rng):
    """The turn-round at each end of every stroke: the lip flipping over and the linkage's
    slack taking up in the cowl below the glass, a little different each time; heavier
    at the bottom, where the arms come back to rest."""
    out = loop.zeros(2)
    for k in range(int(round(loop.seconds / STROKE_S))):
        bottom = k % 2 == 0
        hz = rng.uniform(0.96, 1.04) * np.array([92.0, 151.0, 236.0, 410.0, 690.0])
        knock = modal.modes(hz, [0.12, 0.09, 0.06, 0.04, 0.025], [1.0, 0.7, 0.5, 0.3, 0.2], loop.rate, 0.2, rng)
        knock = modal.strike(knock, loop.rate, 0.004)
        flip = rng.standard_normal(loop.samples(0.015)) * np.exp(-np.arange(loop.samples(0.015)) / 150)
        flip = signal.sosfilt(LIP_BAND, flip)
        hit = (1.0 if bottom else 0.55) * rng.uniform(0.85, 1.1) * knock / np.abs(knock).max()
        hit[: flip.size] += 0.25 * flip / np.abs(flip).max()
        loop.add(out, space.pan(hit, rng.uniform(-0.3, 0.1)), float(k * STROKE_S + rng.normal(0, 0.004)))
    return out


def glass_ticks(loop, rng):
    """Drops landing on the windscreen: a laminated pane whose interlayer damps it, so
    each drop is a bright tick that dies in a few milliseconds, across the glass."""
    per_second = rainfall.impacts_per_m2_s(RAIN_MM_H, 0.7) * WINDSCREEN_M2 * 0.25
    at = events.poisson(loop, rng, per_second)
    d = rainfall.landing_diameters(rng, at.size, RAIN_MM_H, 0.7)
    modes = 24
    hz = np.exp(rng.uniform(np.log(900), np.log(7000), modes))
    decays = 2.2 / (hz * 0.12)
    # The biggest drops land on a film of water, which takes the edge off their blow.
    weights = rng.standard_normal((at.size, modes)) * np.minimum(rainfall.strength(d), 2.0)[:, None]
    width = loop.samples(float(decays.max()))
    rings = scatter.modal(weights, hz, decays, width, loop.rate) / np.sqrt(modes)
    return scatter.lay_pair(loop.length, (at * loop.rate).astype(np.int64), rings, rng.uniform(-0.8, 0.8, at.size))


def roof(loop, rng):
    """The roof over the cabin drummed by the rain: its curved steel's low modes rung by
    each drop where it lands, as the rain swells and eases."""
    rain = RAIN_MM_H * modulation.positive(modulation.wander(loop, rng, 0.01, 0.05, samples=2000), 0.25)
    times, sizes = drop_impacts.landings(loop, rng, rain, ROOF["width_m"] * ROOF["length_m"])
    blows = drop_impacts.momentum(sizes) / drop_impacts.momentum(2.0)
    freqs, m, n = panels.shell_modes(**ROOF, highest_hz=400, count=30)
    excitation = panels.shapes(m, n, rng.uniform(0, 1, times.size), rng.uniform(0, 1, times.size))
    ears = panels.shapes(m, n, np.array([0.4, 0.6]), np.array([0.35, 0.35]))
    ring = panels.struck(loop, times, blows, excitation, freqs, 2.2 / (ROOF_LOSS * freqs), 0.5 * ears + 0.5)
    return panels.to_loop_rate(loop, ring)


def engine(loop, rng):
    """The engine idling under the bonnet, through the bulkhead: four cylinders at
    800 rpm fire 26.7 times a second, a low uneven throb."""
    firing = 4 * 800 / 120
    throb = machines.hum(loop, rng, {1: 1.0, 2: 0.6, 3: 0.3, 4: 0.25, 6: 0.1}, fundamental_hz=firing,
                         drift_hz=0.3, breathing=0.2)
    rumble = noise.band(loop, rng, 30, 250, slope_db_per_octave=-4.0)
    return throb + 0.5 * rumble


def render(loop, rng):
    place, speed = blade_motion(loop)
    wipers = sum(swish(loop, rng, place, speed, blade) for blade in BLADES)
    motor = machines.hum(loop, rng, {4: 1.0, 8: 0.4, 12: 0.2}, fundamental_hz=47.0, breathing=0.3)
    motor = motor * (0.6 + 0.4 * speed / speed.max())
    front = SWISH * wipers + THUNK * thunks(loop, rng) + TICKS * glass_ticks(loop, rng)
    low = ENGINE * engine(loop, rng) + MOTOR * motor
    dry = front + DRUM * roof(loop, rng) + np.stack([low, low])
    cabin = space.room_response(loop.rate, rng, 0.12, predelay_s=0.002, early=10, early_span_s=0.008)
    return space.reverberate(loop, dry, cabin, wet=0.3)
