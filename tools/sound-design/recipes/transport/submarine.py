"""潜艇 submarine: a compartment of a submarine running quiet at depth.

Inside the steel hull the machinery hums: the ship's 60 Hz power and its harmonics, the
motor-generator's 400 Hz whine, the ventilation fan's rush and its blade tone, and now
and then a hydraulic pump that spins up, runs for a few seconds and winds down. Outside,
the sea presses on the hull: the steel answers with slow groans (stick-slip where
frames and plates are squeezed against one another, so slow that the slips are
almost heard one by one) and now and then a frame settles with a dull ringing knock.
Water slides past the hull in a low rush. Every twelve seconds a distant sonar sends a
ping, a pure tone of three quarters of a second that comes in through the water, its
echoes from the surface and the sea floor and the long reverberation of the sea
trailing it for seconds, a little different each time as the ships move.
"""
import numpy as np
from scipy import signal

from designer.units import events, friction, modal, modulation, noise, space

SECONDS = 72
SEED = 17
QUALITY = 4

MAINS_HZ = 60.0
CONVERTER_HZ = 400.0
FAN_HZ = 1780 / 60 * 7     # a seven-bladed fan at 1780 rpm: its blade tone near 208 Hz
PING_EVERY_S = 12.0        # the loop holds six
PING_HZ = 3500.0
PING_S = 0.75


def hums(loop, rng):
    """The power's hum and the converter's whine: steady lines, each drifting by a
    fraction of a hertz as the load changes, as a stereo pair spread across the room."""
    out = loop.zeros(2)
    drift = modulation.stretch(modulation.wander(loop, rng, 0.01, 0.1, loop.length // 480), loop.length)
    for base, harmonics, side in [(MAINS_HZ, [(1, 1.0), (2, 0.7), (3, 0.3), (5, 0.05)], -0.4),
                                  (CONVERTER_HZ, [(1, 0.1), (2, 0.03), (3, 0.01)], 0.5)]:
        hz = base * (1 + 0.0015 * drift)
        cycles = hz.sum() / loop.rate
        phase = 2 * np.pi * np.cumsum(hz * round(cycles) / cycles) / loop.rate
        # Each harmonic swells and fades a little as the load and the hull's resonances
        # shift: lines that never quite hold their level.
        mono = sum(level * np.sin(k * phase + rng.uniform(0, 2 * np.pi))
                   * modulation.stretch(modulation.positive(modulation.wander(loop, rng, 0.1, 1.5, loop.length // 480),
                                                            0.25), loop.length)
                   for k, level in harmonics)
        out += space.pan(mono, side)
    return out


def fan(loop, rng):
    """The ventilation: air rushing through the trunking, and the blade tone riding on it."""
    rush = noise.coloured(loop, rng, -5, channels=2, low_hz=90, high_hz=5000)
    t = loop.times()
    blade = np.sin(2 * np.pi * round(FAN_HZ * loop.seconds) / loop.seconds * t)
    return 0.6 * rush + 0.3 * space.pan(blade * (1 + 0.2 * np.sin(2 * np.pi * 3 / loop.seconds * t)), -0.7)


def pump(loop, rng):
    """A hydraulic pump coming on now and then: its whine spins up over a second, runs a
    few seconds with a slight labour, and winds down."""
    out = loop.zeros(2)
    for at in events.spaced(loop, rng, 20, 40):
        run = rng.uniform(3.0, 6.0)
        n = int((run + 2.5) * loop.rate)
        t = np.arange(n) / loop.rate
        speed = np.clip(t / 0.9, 0, 1) ** 0.7 * np.where(t < run, 1.0, np.exp(-(t - run) / 0.6))
        hz = 245.0 * speed * (1 + 0.01 * np.sin(2 * np.pi * 1.3 * t))
        phase = 2 * np.pi * np.cumsum(hz) / loop.rate
        whine = speed * (np.sin(phase) + 0.5 * np.sin(2 * phase) + 0.3 * np.sin(9 * phase))
        loop.add(out, space.pan(whine, 0.75), float(at))
    return out


def groan(rng, rate):
    """The hull squeezed: slips of steel on steel a few to a few tens a second, each
    ringing the plates' low modes, swelling over seconds."""
    seconds = rng.uniform(1.5, 4.5)
    sound = friction.creak(rng, rate, seconds, (rng.uniform(5, 12), rng.uniform(12, 35)),
                           rng.uniform(90, 170) * np.array([1.0, 1.9, 3.1, 4.6]), 0.35, jitter=0.25,
                           swell=rng.uniform(0.3, 0.7))
    # Heard through the thick plates and the compartment's lining: the slips' ticks dulled.
    return signal.sosfilt(signal.butter(2, 1500, fs=rate, output="sos"), sound)


def settle(rng, rate):
    """A frame settling under the pressure: a dull knock on the hull, ringing long."""
    hz = rng.uniform(140, 260) * np.array([1.0, 1.52, 2.7, 4.1, 5.9])
    ring = modal.modes(hz, [1.8, 1.2, 0.8, 0.5, 0.3], [1.0, 0.7, 0.5, 0.3, 0.15], rate, 2.0, rng)
    return modal.strike(ring, rate, 0.004)


def ping(rng, rate):
    """One ping as it reaches the hull: the tone (slightly shifted by the ships' motion,
    rising and falling smoothly at its ends), then its echoes from the surface and the
    floor and the sea's reverberation, all dulled by the distance. Stereo."""
    n = int(PING_S * rate)
    t = np.arange(n) / rate
    hz = PING_HZ * (1 + rng.uniform(-0.004, 0.004))
    edge = np.clip(np.minimum(t, PING_S - t) / 0.03, 0, 1)
    tone = np.sin(2 * np.pi * hz * t) * edge ** 2
    sea = space.room_response(rate, rng, 6.0, bright_rt60_s=3.5, predelay_s=0.05, early=7, early_span_s=1.6)
    heard = np.stack([signal.fftconvolve(tone, sea[c]) for c in range(2)])
    heard[:, :n] += 0.6 * space.pan(tone, 0.35)
    return signal.sosfilt(signal.butter(2, 5000, fs=rate, output="sos"), heard, axis=-1)


def render(loop, rng):
    out = 0.12 * hums(loop, rng) + 0.07 * fan(loop, rng) + 0.05 * pump(loop, rng)

    # The sea sliding past the hull: a low, slowly swelling rush.
    flow = noise.coloured(loop, rng, -6, channels=2, low_hz=20, high_hz=600)
    flow *= modulation.positive(modulation.wander(loop, rng, 0.02, 0.15), 0.3)
    out += 0.1 * flow

    # The hull under pressure.
    for at in events.poisson(loop, rng, 1 / 9):
        loop.add(out, space.pan(1.5 * rng.uniform(0.4, 1.0) * groan(rng, loop.rate), rng.uniform(-1, 1)), float(at))
    for at in events.poisson(loop, rng, 1 / 16):
        loop.add(out, space.pan(0.6 * rng.uniform(0.4, 1.0) * settle(rng, loop.rate), rng.uniform(-1, 1)),
                 float(at))

    # The pings, on time, each its own way through the sea.
    first = rng.uniform(0, PING_EVERY_S)
    for k in range(int(round(loop.seconds / PING_EVERY_S))):
        loop.add(out, 0.05 * rng.uniform(0.85, 1.0) * ping(rng, loop.rate), float(first + k * PING_EVERY_S))

    # A steel compartment: short, bright reverberation.
    room = space.room_response(loop.rate, rng, 0.6, bright_rt60_s=0.45, predelay_s=0.003, early=10, early_span_s=0.015)
    return space.reverberate(loop, out, room, wet=0.25)
