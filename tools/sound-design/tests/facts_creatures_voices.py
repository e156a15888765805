"""Facts of the mammals' and other creatures' voices: the purr's pulse rate and breathing,
the hive's bands, the hoofbeats' grouping, the howls' pitch and how often the others call."""
import numpy as np

from facts import Fact
from measure import envelope

PURR_BAND = (60, 2000)


def _pulse_rate(env, steps, low_hz=18.0, high_hz=34.0):
    """The strongest repetition rate of an envelope between two rates (interpolated
    between lags) and its strength (normalised autocorrelation)."""
    centred = env - env.mean()
    auto = np.fft.irfft(np.abs(np.fft.rfft(centred, 2 * centred.size)) ** 2)[: centred.size]
    auto /= auto[0] or 1.0
    lo, hi = int(steps / high_hz), int(steps / low_hz) + 1
    k = lo + int(np.argmax(auto[lo:hi]))
    bend = auto[k - 1] - 2 * auto[k] + auto[k + 1]
    shift = 0.5 * (auto[k - 1] - auto[k + 1]) / bend if bend else 0.0
    return steps / (k + shift), float(auto[k])


def purr_phases(x, rate):
    """The purr's breaths, in and out: runs of at least 0.4 s where the level stays within
    12 dB of its median, each with its pulse rate, how regular its pulses are and its
    power, in order round the loop."""
    env, steps = envelope(x, rate, *PURR_BAND, step_s=0.01)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    # Read from the quietest moment on, so no breath straddles the seam.
    first = int(np.argmin(db))
    voiced = np.roll(db > np.median(db) - 12, -first).astype(int)
    edges = np.flatnonzero(np.diff(voiced)) + 1
    fine, fine_steps = envelope(x, rate, *PURR_BAND, step_s=0.0005)
    out = []
    for a, b in zip(edges[:-1], edges[1:]):
        if not voiced[a] or (b - a) / steps < 0.4:
            continue
        span = np.arange(int((a + first) / steps * fine_steps), int((b + first) / steps * fine_steps)) % fine.size
        hz, strength = _pulse_rate(fine[span], fine_steps)
        out.append((hz, strength, float(np.mean(fine[span] ** 2))))
    return np.array(out).reshape(-1, 3)


def _regular(phases, strength=0.35):
    return phases[phases[:, 1] >= strength]


def purr_rate_hz(x, rate):
    """The median pulse rate of the breaths that pulse regularly (nan if few do)."""
    regular = _regular(purr_phases(x, rate))
    return float(np.median(regular[:, 0])) if len(regular) >= 10 else float("nan")


def purr_regular_share(x, rate):
    """The share of breaths whose level repeats at a pulse rate (autocorrelation ≥ 0.35)."""
    phases = purr_phases(x, rate)
    return float(np.mean(phases[:, 1] >= 0.35)) if len(phases) else 0.0


def louder_breath_faster_hz(x, rate):
    """Between each breath and the next, how much faster the louder one pulses: positive
    when the stronger exhale runs quicker than the inhale (nan if few breaths pulse)."""
    regular = _regular(purr_phases(x, rate))
    if len(regular) < 10:
        return float("nan")
    hz, power = regular[:, 0], regular[:, 2]
    return float(np.median(np.sign(power[1:] - power[:-1]) * (hz[1:] - hz[:-1])))


def breaths_per_minute(x, rate):
    """Breaths in and out, each counted, per minute."""
    return len(purr_phases(x, rate)) / (x.shape[-1] / rate / 60)


FACTS = [
    Fact("animals/cat-purring", "pulses a second while purring", purr_rate_hz, 24.0, 28.0),
    Fact("animals/cat-purring", "share of breaths that pulse regularly", purr_regular_share, 0.8, 1.0),
    Fact("animals/cat-purring", "the louder breath (out) pulses faster than the softer (in), Hz",
         louder_breath_faster_hz, 1.0, 4.0),
    Fact("animals/cat-purring", "breaths in and out a minute (a resting cat: 20–30 cycles)",
         breaths_per_minute, 36.0, 64.0),
]
