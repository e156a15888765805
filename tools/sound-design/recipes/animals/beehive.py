"""蜂巢 beehive: the hum of a busy colony from beside its hive, bees flying past now and then.

Thousands of bees, each a buzz of its wingbeat and its harmonics, none at quite the same
rate: so many detuned voices sum to a band of noise round each harmonic, wider the higher
it lies. Inside the box the workers' hum sits at 200–400 Hz and the fanners, holding the
air moving through the comb, fill 50–190 Hz with their slower, heavier drone; the wooden
box muffles it all above a kilohertz. Round the entrance a few bees hover and come and go
at their flight wingbeat, 190–250 Hz, each one heard for itself; and every several
seconds one flies close past the listener, its buzz swelling and fading as it crosses
from one side to the other, its pitch falling as it goes by (Doppler). The colony's
mood swells and settles slowly.
"""
import numpy as np
from scipy import signal

from designer.units import events, filters, modulation, noise, space

SECONDS = 80
SEED = 5
QUALITY = 3

SPEED_OF_SOUND = 343.0
# The colony's voices: (mean wingbeat Hz, spread as a fraction, harmonics' fall per
# harmonic as a power, level).
WORKERS = (265.0, 0.09, 1.3, 1.0)
FANNERS = (128.0, 0.12, 1.6, 0.75)
HOVERING = 5                      # bees round the entrance, each heard for itself
FLIGHT_HZ = (205.0, 245.0)
PASS_GAPS_S = (5.0, 13.0)


def chorus(voice, highest_hz):
    """Many bees at once: the amplitude spectrum of a narrow band of noise round each
    harmonic of their mean wingbeat, as wide as their spread of wingbeats."""
    mean, spread, fall, level = voice

    def amplitude(f):
        total = np.zeros_like(f)
        for h in range(1, int(highest_hz / mean) + 1):
            width = h * mean * spread
            near = np.abs(f - h * mean) < 5 * width
            total[near] += h ** -fall * np.exp(-0.5 * ((f[near] - h * mean) / width) ** 2) / np.sqrt(width)
        return level * total

    return amplitude


def buzz(rng, rate, f0_hz, brightness=1.1, highest_hz=6000.0, closed=False):
    """One bee's buzz along its wingbeat curve: one wing stroke's wave (harmonics falling
    by a power, each with its own phase) read out at the wingbeat. `closed` makes the
    curve a whole number of strokes, for a bee that goes on round the loop."""
    f0 = np.asarray(f0_hz, dtype=float)
    if closed:
        cycles = f0.sum() / rate
        f0 = f0 * round(cycles) / cycles
    size = 2048
    k = np.arange(size) / size
    wave = np.zeros(size)
    top = f0.mean()
    # The stroke is smooth, not sharp: its harmonics fade out round `highest_hz`.
    for h in range(1, int(2 * highest_hz / top) + 1):
        gain = h ** -brightness * np.exp(-((h * top / highest_hz) ** 2))
        wave += gain * np.sin(2 * np.pi * h * k + rng.uniform(0, 2 * np.pi))
    stroke = (np.cumsum(f0) / rate) % 1.0
    return np.interp(stroke * size, np.arange(size + 1), np.append(wave, wave[0]))


def hoverers(loop, rng):
    """Bees hovering and circling at the entrance: each its own wingbeat, wandering as it
    turns, its level swelling as it comes nearer and goes off, at its own side."""
    out = loop.zeros(2)
    for k in range(HOVERING):
        f0 = rng.uniform(*FLIGHT_HZ) * (1 + 0.012 * modulation.stretch(
            modulation.wander(loop, rng, 0.1, 1.5, loop.length // 50), loop.length))
        near = modulation.stretch(modulation.wander(loop, rng, 0.03, 0.3, loop.length // 50), loop.length)
        level = np.exp(1.2 * near - 1.0)
        side = 0.6 * modulation.stretch(modulation.wander(loop, rng, 0.03, 0.2, loop.length // 50), loop.length)
        sound = buzz(rng, loop.rate, f0, highest_hz=3500, closed=True) * level
        angle = (np.clip(side + rng.uniform(-0.4, 0.4), -1, 1) + 1) * np.pi / 4
        out += np.stack([np.cos(angle) * sound, np.sin(angle) * sound])
    return out / HOVERING


def fly_by(rng, rate):
    """A bee flying a straight line past the listener: closest at the middle of the sound,
    its distance, side and approach speed from the line, its pitch shifted by the speed
    it comes towards or goes from the listener at, its level 1/r."""
    speed = rng.uniform(2.5, 6.0)
    closest = rng.uniform(0.25, 1.2)
    seconds = 2 * 3.0 / speed + 0.5
    t = np.arange(int(seconds * rate)) / rate - seconds / 2
    along = speed * t
    r = np.sqrt(closest ** 2 + along ** 2)
    receding = speed * along / r
    f0 = rng.uniform(*FLIGHT_HZ) * (1 + 0.01 * np.sin(2 * np.pi * rng.uniform(0.5, 2) * t))
    heard_hz = f0 / (1 + receding / SPEED_OF_SOUND)
    # The sound leaves the bee a little before it is heard: r/c of delay.
    stroke = buzz(rng, rate, heard_hz, brightness=0.8, highest_hz=5000)
    # The wings' own rush, beating with each stroke.
    whoosh = rng.standard_normal(t.size)
    whoosh = signal.sosfilt(signal.butter(2, [1500, 9000], "bandpass", fs=rate, output="sos"), whoosh)
    sound = (stroke + 0.25 * whoosh * (1 + np.sin(2 * np.pi * np.cumsum(heard_hz) / rate))) * (0.6 / r)
    fade = np.sin(np.pi * np.arange(t.size) / t.size) ** 2
    side = np.clip(rng.choice([-1, 1]) * along / r, -1, 1)
    angle = (side + 1) * np.pi / 4
    return np.stack([np.cos(angle), np.sin(angle)]) * sound * fade


def render(loop, rng):
    mood = modulation.positive(modulation.stretch(modulation.wander(loop, rng, 0.01, 0.08, loop.length // 100),
                                                  loop.length), 0.2)
    workers, fanners = chorus(WORKERS, 2500), chorus(FANNERS, 1500)
    # With the air the fanners drive through the comb (a soft low rush), heard through
    # the hive's box, whose walls pass the hum and muffle what lies above it.
    rush = lambda f: 0.006 * noise.smooth_band(f, 50, 190) * np.maximum(f, 1) ** -0.5
    box_walls = lambda f: 1 / np.sqrt(1 + (f / 900) ** 3)
    inside = noise.spectral(loop, rng, lambda f: (workers(f) + fanners(f) + rush(f)) * box_walls(f), channels=2)
    # The box stands a little left of centre; its sides blend into one body of sound.
    box = np.stack([0.75 * inside[0] + 0.45 * inside[1], 0.35 * inside[0] + 0.65 * inside[1]])
    out = box / np.std(box) * mood
    out += 0.7 * hoverers(loop, rng)
    for at in events.spaced(loop, rng, *PASS_GAPS_S):
        loop.add(out, fly_by(rng, loop.rate), float(at))
    yard = space.room_response(loop.rate, rng, 0.3, bright_rt60_s=0.12, predelay_s=0.006, early=4,
                               early_span_s=0.02)
    return space.reverberate(loop, filters.butter(out, loop, "highpass", 40), yard, 0.08)
