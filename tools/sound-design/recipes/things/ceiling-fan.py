"""吊扇 ceiling fan: a fan turning steadily overhead in a quiet room, heard from the bed.

Four blades at 180 rpm pass the ear twelve times a second (blades × rpm / 60). Each blade
sheds turbulent air off its edges, loudest as it sweeps nearest, so the room hears a
soft whoosh pulsing at the blade-pass rate, a little sooner on the side the blades reach
first, and under it the blades' pressure pulses as a faint low throb. No two blades are
pitched quite alike, so the pulses differ once a turn, and the mount has a little play:
a slight tick once a turn as the load swings through it. The motor's capacitor-run
windings hum at twice the mains (100 Hz on 50 Hz) with the mains' line and their
harmonics, quiet beside the air. The loop is a whole number of turns.
"""
import numpy as np

from designer.units import filters, machines, modal, modulation, noise, space

SECONDS = 64
SEED = 12
QUALITY = 2

BLADES = 4
RPM = 180
TURN_S = 60 / RPM
BLADE_SPREAD = 0.06          # how unlike each other the blades push (relative)
EARS_APART = 0.18            # of a blade's spacing, how much sooner one side hears a blade
WHOOSH_DEPTH = 0.85          # how far the edge noise swells as a blade sweeps by
THROB = 0.08                 # the blades' low pressure pulses, beside the whoosh
HUM = 0.1                    # the motor's hum, beside the whoosh
TICK = 2.0                   # the mount's tick, beside the whoosh


def blade_gains(loop, pushes, delay):
    """How loud each blade's edge noise is at one ear through the turn: a swell as the
    blade sweeps nearest, `delay` (fraction of a blade
    spacing) after the other ear, each blade pushing by its `pushes`. Blades × samples."""
    return np.stack([1 - WHOOSH_DEPTH + WHOOSH_DEPTH * machines.turn_pulses(
        loop, TURN_S, [(b + delay) / BLADES], 0.9 / BLADES, [push]) for b, push in enumerate(pushes)])


def whoosh(loop, rng):
    """The edge noise of the blades: each blade its own turbulent air, broadband and
    weighted low, heard at each ear as loud as that blade is near it; the air's own
    gentle unsteadiness over seconds."""
    air = noise.coloured(loop, rng, -4.0, channels=BLADES, low_hz=60, high_hz=9000)
    # The blade tips' vortices give the air a hump a few hundred hertz up.
    air = filters.spectral_shape(air, loop, lambda f: 1 + 1.5 * noise.smooth_band(f, 180, 700))
    unsteady = modulation.positive(modulation.wander(loop, rng, 0.05, 0.6, loop.length // 48), 0.08)
    unsteady = modulation.stretch(unsteady, loop.length)
    pushes = 1 + BLADE_SPREAD * rng.standard_normal(BLADES)
    sides = [blade_gains(loop, pushes, 0.0), blade_gains(loop, pushes, EARS_APART)]
    return np.stack([np.sum(air * side, axis=0) for side in sides]) * unsteady / np.sqrt(BLADES)


def throb(loop, rng):
    """The blades' pressure pulses: the blade-pass rate and its first harmonics, well below
    the whoosh, the blades' differences putting a little of the turn's rate in it."""
    t = loop.times()
    out = np.zeros(loop.length)
    for k in range(1, 9):
        hz = k * BLADES / TURN_S
        out += np.sin(2 * np.pi * hz * t + rng.uniform(0, 2 * np.pi)) / k ** 1.5
    once = 0.3 * np.sin(2 * np.pi * t / TURN_S + rng.uniform(0, 2 * np.pi))
    return out * (1 + once)


def ticks(loop, rng):
    """The mount's play: once a turn a faint knock of the canopy and down-rod, its
    strength wandering from turn to turn, now and then hardly there. A typical knock
    peaks near 1."""
    turns = machines.whole_turns(loop.seconds, TURN_S, loop.rate)
    out = loop.zeros(2)
    phase = rng.uniform(0, 1)
    strength = modulation.positive(modulation.wander(loop, rng, 0.02, 0.3, turns), 0.5)
    for k in range(turns):
        hz = rng.uniform(0.97, 1.03) * np.array([1180.0, 2630.0, 4150.0, 6320.0])
        knock = modal.modes(hz, [0.035, 0.022, 0.014, 0.009], [1.0, 0.8, 0.6, 0.4], loop.rate, 0.05, rng)
        knock = modal.strike(knock, loop.rate, 0.00015)
        at = (k + phase + rng.normal(0, 0.004)) * TURN_S
        loop.add(out, space.pan(strength[k] * rng.uniform(0.6, 1.0) * knock / np.abs(knock).max(), 0.1), float(at))
    return out


def render(loop, rng):
    air = whoosh(loop, rng)
    low = THROB * throb(loop, rng)
    motor = HUM * machines.hum(loop, rng, {1: 0.3, 2: 1.0, 3: 0.15, 4: 0.35, 6: 0.12, 8: 0.05})
    dry = air + np.stack([low, low]) + np.stack([motor, motor]) * [[0.9], [1.0]] + TICK * ticks(loop, rng)
    room = space.room_response(loop.rate, rng, 0.45, predelay_s=0.006, early=8, early_span_s=0.03)
    return space.reverberate(loop, dry, room, wet=0.25)
