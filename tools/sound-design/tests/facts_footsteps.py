"""Facts of the footsteps' recordings: a walking pace with pauses now and then, and each
surface's energy where its grains lie."""
import numpy as np
from scipy import signal

from facts import Fact
from measure import band_energy, envelope

# A walker standing still: any gap between steps longer than this.
PAUSE_S = 1.2


def step_times(x, rate):
    """Times (s) of the steps: humps of the level (in dB, 10 ms steps smoothed over 0.2 s)
    standing 3 dB above their surroundings, at least 0.35 s apart (faster than any walk),
    and within 8 dB of the typical step (a weight shifted while standing is fainter)."""
    env, env_rate = envelope(x, rate, step_s=0.01)
    db = 20 * np.log10(np.maximum(env, 1e-9))
    window = np.hanning(21)
    db = np.convolve(db, window / window.sum(), mode="same")
    peaks, _ = signal.find_peaks(db, distance=int(0.35 * env_rate), prominence=3.0)
    return peaks[db[peaks] >= np.median(db[peaks]) - 8.0] / env_rate


def step_gaps(x, rate):
    """The intervals between steps round the loop, the one across the seam among them."""
    times = step_times(x, rate)
    return np.diff(np.append(times, times[0] + x.shape[-1] / rate))


def steps_per_second(x, rate):
    """The walking pace: the median interval between steps, pauses left out."""
    gaps = step_gaps(x, rate)
    return float(1 / np.median(gaps[gaps < PAUSE_S]))


def pauses_per_minute(x, rate):
    return float(np.sum(step_gaps(x, rate) >= PAUSE_S) / (x.shape[-1] / rate / 60))


def walk(recipe):
    """The gait's facts, the same on every surface (Turchet et al.: 1.6–2 steps a second;
    a stroll stops now and then, but not every few steps)."""
    return [
        Fact(recipe, "steps per second while walking", steps_per_second, 1.5, 2.1),
        Fact(recipe, "pauses a minute", pauses_per_minute, 1.0, 8.0),
    ]


FACTS = [
    *walk("nature/walk-on-gravel"),
    Fact("nature/walk-on-gravel", "energy in 1–10 kHz (stones knocking)", lambda x, r: band_energy(x, r, 1000, 10000),
         0.6, 0.95),
    *walk("nature/walk-on-leaves"),
    Fact("nature/walk-on-leaves", "energy above 3 kHz (leaves cracking, sliding)",
         lambda x, r: band_energy(x, r, 3000, 24000), 0.45, 0.9),
    *walk("nature/walk-in-snow"),
    Fact("nature/walk-in-snow", "energy below 3 kHz (the pack swallows the highs)",
         lambda x, r: band_energy(x, r, 20, 3000), 0.8, 1.0),
]
