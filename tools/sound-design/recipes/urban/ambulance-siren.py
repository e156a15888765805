"""救护车警笛 ambulance siren: ambulances coming up the street, passing and going away.

Three times in the loop an ambulance approaches from a few hundred metres, sounds past
the listener and recedes. Its siren is the two-tone hi–lo of French ambulances: 435 and
651 Hz, each held half a cycle, some 55 cycles a minute, a square-ish wave from a horn
loudspeaker (odd harmonics strong, the horn bright near 1–2 kHz). The street carries it
as it moves: every tone is heard higher while the ambulance comes and lower as it goes
(Doppler: about 10 % from coming to going at 60 km/h), swelling from far and dark to
near and bright and fading again, its engine and tyres heard only as it goes by, the
façades giving it back. Between passes and under them, the city: a low roar of traffic
a few streets off and now and then a car going by.
"""
import numpy as np
from scipy import signal

from designer.units import events, modulation, noise, space, vehicles

SECONDS = 120
SEED = 3
QUALITY = 6

LOW_HZ, HIGH_HZ = 435.0, 651.0
CYCLES_PER_MIN = 55.0
HALF_S = 20.0                    # how long each pass is followed before and after
# Speed (m/s), closest distance (m), direction, and the tuning of that ambulance's
# siren: no two units are tuned exactly alike (their parts' tolerances, a percent or so).
PASSES = [(16.5, 9.0, 1, 1.0), (14.0, 22.0, -1, 0.988), (18.0, 12.0, 1, 1.011)]
CITY = 0.02                      # the city's roar beside the siren's peak level
CARS_GAPS_S = (12.0, 30.0)
TURBULENCE_S = 1.6e-3            # a breeze in the street wavering the travel time over 100 m


def siren(rng, rate, n, tuning=1.0):
    """The siren's own sound: two tones alternating, each a square-ish wave (its odd
    harmonics at 1/k, a little of the even from the horn's asymmetry), through the horn
    loudspeaker's response; the change of tone takes a few milliseconds."""
    t = np.arange(n) / rate
    # The timer that switches the tones keeps its cadence only to a percent or two, cycle
    # by cycle.
    cycle = 60.0 / CYCLES_PER_MIN * rng.uniform(0.98, 1.02)
    edges = np.cumsum(cycle / 2 * (1 + 0.015 * rng.standard_normal(int(t[-1] / cycle * 2) + 4)))
    high = (np.searchsorted(edges - rng.uniform(0, cycle), t) % 2) == 0
    # The switch glides over about 8 ms, as the driving oscillator retunes.
    width = int(0.008 * rate)
    steps = np.concatenate([[0.0], np.cumsum(np.where(high, HIGH_HZ, LOW_HZ))])
    hz = tuning * (steps[width:] - steps[:-width]) / width
    hz = np.concatenate([hz, np.full(n - hz.size, hz[-1])])
    # Its oscillator drifts a few tenths of a percent as the supply and the warmth change.
    drift = signal.sosfiltfilt(signal.butter(1, 0.3, fs=rate, output="sos"), rng.standard_normal(n))
    hz *= 1 + 0.003 * drift / (np.std(drift) or 1.0)
    phase = 2 * np.pi * np.cumsum(hz) / rate
    tone = np.zeros(n)
    # Harmonics to some 7 kHz: the horn gives little above 4.
    for k in range(1, 12):
        weight = (1.0 / k) if k % 2 else (0.12 / k)
        tone += weight * np.sin(k * phase) * (k * hz < 0.45 * rate)
    # A siren's horn loudspeaker starts to give out near its low tone: the harmonics
    # carry much of it.
    horn = signal.butter(2, [600, 4000], btype="bandpass", fs=rate, output="sos")
    tone = signal.sosfilt(horn, tone)
    return tone / np.sqrt(np.mean(tone * tone))


def ambulance(rng, rate, speed, tuning):
    """The ambulance in its own time: the siren over its engine and tyres."""
    n = int(2 * HALF_S * rate)
    rpm = np.full(n, rng.uniform(2200, 2600))
    body = (0.05 * vehicles.engine(rng, rate, rpm, 4, 0.8, (80, 190, 420))
            + 0.06 * vehicles.tyres(rng, rate, speed, n, peak_hz=850))
    return (siren(rng, rate, n, tuning) + body) * np.hanning(n) ** 0.3


def car(rng, rate, speed):
    n = int(12 * rate)
    rpm = np.full(n, rng.uniform(1700, 2500))
    body = 0.35 * vehicles.engine(rng, rate, rpm, 4, 0.5) + vehicles.tyres(rng, rate, speed, n, rng.uniform(800, 1100))
    return body * np.hanning(n) ** 0.5


def render(loop, rng):
    out = loop.zeros(2)
    start = rng.uniform(0, loop.seconds)
    for k, (speed, closest, direction, tuning) in enumerate(PASSES):
        at = start + k * loop.seconds / len(PASSES) + rng.uniform(-4, 4)
        passing = vehicles.pass_by(ambulance(rng, loop.rate, speed, tuning), loop.rate, speed, closest, direction,
                                   source_height_m=1.8, air_m=90.0, turbulence_s=TURBULENCE_S, rng=rng)
        loop.add(out, passing * np.sqrt(closest / 9.0), float(at - HALF_S))
    peak = np.max(np.abs(out))
    traffic = loop.zeros(2)
    for at in events.spaced(loop, rng, *CARS_GAPS_S):
        speed = rng.uniform(10, 14)
        passing = vehicles.pass_by(car(rng, loop.rate, speed), loop.rate, speed, rng.uniform(10, 20),
                                   int(rng.choice([-1, 1])))
        loop.add(traffic, passing, float(at - 6.0))
    roar = noise.coloured(loop, rng, -6.0, channels=2, low_hz=30, high_hz=1500)
    roar *= modulation.positive(modulation.wander(loop, rng, 0.02, 0.2), 0.25)
    city = roar + 3.0 * traffic
    city *= CITY * peak / (np.sqrt(np.mean(city * city)) or 1.0)
    street = space.room_response(loop.rate, rng, 1.4, bright_rt60_s=0.6, predelay_s=0.02, early=12, early_span_s=0.1)
    return space.reverberate(loop, out + city, street, wet=0.3)
