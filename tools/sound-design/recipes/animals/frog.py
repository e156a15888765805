"""青蛙 frogs: a pond's chorus on a warm night.

A frog calls by pushing air from its lungs over its vocal cords into the inflated sac
that radiates it; the cords open and shut in bursts, so most calls are trains of pulses,
each pulse a brief harmonic buzz shaped by the sac's resonance. Several kinds call
together, each at its own pulse rate and pitch: big frogs at the water's edge give slow,
deep croaks of 30-odd pulses a second; smaller ones a creaking two-part "rib-bit" of
50–60 pulses a second; a toad holds a long, sweet pulsed trill; tiny tree frogs in the
reeds give high rising peeps, many at once. Each individual calls from its own place,
again every second or few, and their calls overlap. The water laps faintly; the pond's
bank gives a little echo.
"""
import numpy as np

from designer.units import calls, events, modulation, noise, rough_voice, space

SECONDS = 68
SEED = 31
QUALITY = 4


def pulse_train(rng, rate, seconds, per_second, duty, rise=0.3):
    """The cords' bursts: a level that rises and falls once a pulse, at `per_second`
    (each pulse a little early or late), each pulse `duty` of its period."""
    n = int(seconds * rate)
    env = np.zeros(n)
    period = 1 / per_second
    at = 0.0
    while at < seconds:
        width = int(duty * period * rng.uniform(0.9, 1.1) * rate)
        start = int(at * rate)
        if width > 2 and start + width <= n:
            u = np.arange(width) / width
            env[start:start + width] = np.where(u < rise, np.sin(0.5 * np.pi * u / rise) ** 2,
                                                np.cos(0.5 * np.pi * (u - rise) / (1 - rise)) ** 2)
        at += period * rng.uniform(0.95, 1.05)
    return env


def pulsed_call(rng, rate, kind):
    """One pulsed call of a kind: a harmonic buzz at the kind's pitch, gated by its pulse
    train and rung through its vocal sac's resonances, swelling in and out."""
    seconds = rng.uniform(*kind["seconds"])
    f0 = np.full(int(seconds * rate), kind["pitch"] * rng.uniform(0.95, 1.05))
    f0 *= calls.curve([(0, 1.0), (0.5, 1 + kind["bend"]), (1, 1.0)], seconds, rate)[: f0.size]
    buzz = rough_voice.source(rng, f0, rate, tilt=kind.get("tilt", 1.0), jitter=0.02, shimmer=0.1, subharmonic=kind["rough"])
    gate = pulse_train(rng, rate, seconds, kind["pulses"] * rng.uniform(0.95, 1.05), kind["duty"])[: f0.size]
    sac = [(hz * rng.uniform(0.95, 1.05), bw, g) for hz, bw, g in kind["sac"]]
    out = rough_voice.formants(buzz * gate, rate, sac)
    return out * calls.swell(seconds, rate, 0.03, 0.06)


def ribbit(rng, rate, kind):
    """A two-part call: a short creak and a longer one just after."""
    first = pulsed_call(rng, rate, {**kind, "seconds": (0.08, 0.12)})
    second = pulsed_call(rng, rate, kind)
    gap = np.zeros(int(rng.uniform(0.05, 0.09) * rate))
    return np.concatenate([0.8 * first, gap, second])


def peep(rng, rate):
    """A tree frog's peep: a near-pure whistle sliding up, a tenth of a second or so."""
    seconds = rng.uniform(0.1, 0.16)
    low = rng.uniform(2600, 2900)
    freq = calls.curve([(0, low), (0.7, low * 1.12), (1, low * 1.14)], seconds, rate)
    return calls.tone(freq, calls.swell(seconds, rate, 0.02, 0.04), rate, (1.0, 0.05, 0.02))


# Kinds of pulsed call: pitch of the buzz (Hz), its pulses a second, share of each
# period sounding, how long a call lasts (s), how far its pitch bends, how rough it is,
# the sac's resonances (Hz, bandwidth Hz, dB), and the gaps between one frog's calls.
CROAKER = dict(pitch=160, pulses=32, duty=0.55, seconds=(0.4, 0.8), bend=-0.08, rough=0.6,
               sac=[(420, 200, 0), (900, 300, -6), (1500, 400, -12)], gaps=(2.0, 5.0))
CREAKER = dict(pitch=420, pulses=55, duty=0.5, seconds=(0.2, 0.35), bend=0.05, rough=0.2,
               sac=[(1300, 350, 0), (2200, 500, -5)], gaps=(1.2, 3.0))
# A toad's trill is sweet: nearly a pure tone, its overtones faint.
TOAD = dict(pitch=1800, pulses=40, duty=0.6, seconds=(4.0, 8.0), bend=0.02, rough=0.0, tilt=2.5,
            sac=[(1800, 250, 0)], gaps=(14.0, 24.0))

# Who calls where: kind, distance (m), side.
FROGS = [
    (CROAKER, 6, -0.5), (CROAKER, 14, 0.6), (CROAKER, 25, -0.1),
    (CREAKER, 5, 0.35), (CREAKER, 9, -0.8), (CREAKER, 18, 0.85), (CREAKER, 30, -0.35),
    (TOAD, 20, 0.15), (TOAD, 40, -0.65),
]
PEEPERS = 7


def render(loop, rng):
    out = loop.zeros(2)
    for kind, distance, side in FROGS:
        # A frog calls in spells: its rate rises and falls over the minutes.
        for at in events.spaced(loop, rng, *kind["gaps"]):
            make = ribbit if kind is CREAKER else pulsed_call
            call = make(rng, loop.rate, kind) * rng.uniform(0.6, 1.0)
            calls.place(loop, out, call, at, distance * rng.uniform(0.9, 1.1), side + rng.uniform(-0.05, 0.05))
    for _ in range(PEEPERS):
        distance, side = rng.uniform(10, 40), rng.uniform(-1, 1)
        for at in events.spaced(loop, rng, 0.7, 1.6):
            calls.place(loop, out, 0.35 * peep(rng, loop.rate) * rng.uniform(0.6, 1.0), at, distance, side)
    bank = space.room_response(loop.rate, rng, 0.8, bright_rt60_s=0.35, predelay_s=0.015, early=8,
                               early_span_s=0.06)
    out = space.reverberate(loop, out, bank, wet=0.18)
    level = np.sqrt(np.mean(out ** 2))
    # Water lapping at the bank: soft, low and slow.
    lap = noise.band(loop, rng, 80, 1200, channels=2, slope_db_per_octave=-3)
    lap *= modulation.positive(modulation.wander(loop, rng, 0.2, 1.0), 0.6)
    return out + 0.08 * level * lap
