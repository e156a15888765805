"""Animal voices as source and filter: the larynx makes a train of air pulses at the
voice's fundamental, the vocal tract above it rings at its formants.

The glottis opens slowly and snaps shut once a cycle (Rosenberg's pulse: a rising
half-cosine, a shorter falling quarter-cosine, then closed); what radiates from the mouth
is the flow's rate of change, so the closure is a sharp kick rich in harmonics. No real
larynx repeats itself exactly: each cycle comes a little early or late (jitter, about 1 %)
and a little louder or softer (shimmer, several %), and air leaks through as a breathy
noise that pulses with the flow. The tract's formants are resonances a few hundred hertz
apart; they glide as the mouth opens and closes, which is most of what makes a moo a
"moo"."""
import numpy as np
from scipy import signal


def contour(rate: int, seconds: float, points) -> np.ndarray:
    """A smooth curve of `seconds` at `rate`, through `points` of (fraction of the length,
    value), eased between them with a raised cosine: a pitch or formant trajectory."""
    n = max(2, int(round(seconds * rate)))
    at = np.array([p[0] for p in points], dtype=float) * (n - 1)
    values = np.array([p[1] for p in points], dtype=float)
    x = np.arange(n)
    segment = np.clip(np.searchsorted(at, x, side="right") - 1, 0, len(at) - 2)
    span = np.maximum(at[segment + 1] - at[segment], 1e-9)
    u = np.clip((x - at[segment]) / span, 0, 1)
    ease = 0.5 - 0.5 * np.cos(np.pi * u)
    return values[segment] + (values[segment + 1] - values[segment]) * ease


def waver(rng: np.random.Generator, rate: int, samples: int, depth: float, per_second: float = 3.0) -> np.ndarray:
    """A gain around 1 that wanders slowly and unevenly (a new random turn about
    `per_second` times a second, `depth` its spread): no animal holds a pitch or a glide
    steady, and two calls of one animal never trace quite the same curve."""
    knots = rng.standard_normal(int(samples / rate * per_second) + 2)
    return 1 + depth * np.interp(np.arange(samples) / rate * per_second, np.arange(knots.size), knots)


def _per_cycle(rng, cycles: np.ndarray, amount: float) -> np.ndarray:
    """A random value per glottal cycle (mean 1, spread `amount`), held through each."""
    draws = 1 + amount * rng.standard_normal(int(cycles.max()) + 2)
    return draws[cycles]


def glottal(rng: np.random.Generator, rate: int, f0_hz: np.ndarray, *, open_quotient: float = 0.6,
            skew: float = 0.7, jitter: float = 0.01, shimmer: float = 0.05, breath: float = 0.05,
            vibrato_hz: float = 0.0, vibrato_depth: float = 0.0) -> np.ndarray:
    """The glottal source for the pitch curve `f0_hz` (one value per sample): the flow's
    derivative of a Rosenberg pulse per cycle, its period and amplitude jittered per
    cycle, optionally with vibrato (`vibrato_depth` relative), plus breath noise gated by
    the flow. `open_quotient` is the share of a cycle the glottis is open, `skew` the share
    of that spent opening (more skew, a sharper closure). Roughly unit peak."""
    f0 = np.asarray(f0_hz, dtype=float)
    n = f0.size
    if vibrato_depth:
        t = np.arange(n) / rate
        f0 = f0 * (1 + vibrato_depth * np.sin(2 * np.pi * vibrato_hz * t + rng.uniform(0, 2 * np.pi)))
    plain = np.cumsum(f0) / rate
    cycles = plain.astype(int)
    phase = np.cumsum(f0 * _per_cycle(rng, cycles, jitter)) / rate + rng.uniform(0, 1)
    cycles = phase.astype(int)
    x = phase - cycles
    rise, fall = open_quotient * skew, open_quotient * (1 - skew)
    flow = np.where(x < rise, 0.5 - 0.5 * np.cos(np.pi * x / rise),
                    np.where(x < rise + fall, np.cos(0.5 * np.pi * (x - rise) / fall), 0.0))
    flow *= np.maximum(_per_cycle(rng, cycles, shimmer), 0.1)
    kick = np.diff(flow, prepend=flow[0])
    kick /= np.abs(kick).max() or 1.0
    if breath:
        hiss = signal.sosfilt(signal.butter(2, 1200, "highpass", fs=rate, output="sos"), rng.standard_normal(n))
        kick = kick + breath * hiss * (0.3 + flow)
    return kick


def formants(x: np.ndarray, rate: int, tracks, block: int = 256) -> np.ndarray:
    """`x` through a parallel bank of resonances, one per track of (centre Hz, bandwidth
    Hz, gain), where centre and bandwidth may be curves as long as `x`: the filter's
    coefficients follow them block by block (5 ms at 48 kHz, quicker than any mouth
    moves), its state carried across."""
    n = x.size
    out = np.zeros(n)
    for centre, width, gain in tracks:
        centres = np.broadcast_to(np.asarray(centre, dtype=float), (n,))
        widths = np.broadcast_to(np.asarray(width, dtype=float), (n,))
        if np.ptp(centres) == 0 and np.ptp(widths) == 0:
            b, a = _resonance(centres[0], widths[0], rate)
            out += gain * signal.lfilter(b, a, x)
            continue
        zi = np.zeros(2)
        for start in range(0, n, block):
            stop = min(n, start + block)
            mid = (start + stop) // 2
            b, a = _resonance(centres[mid], widths[mid], rate)
            y, zi = signal.lfilter(b, a, x[start:stop], zi=zi)
            out[start:stop] += gain * y
    return out


def _resonance(hz: float, bandwidth_hz: float, rate: int) -> tuple[np.ndarray, np.ndarray]:
    """A two-pole resonance of unit gain at its centre, zeros at DC and Nyquist."""
    hz = min(hz, 0.45 * rate)
    r = np.exp(-np.pi * bandwidth_hz / rate)
    w = 2 * np.pi * hz / rate
    g = (1 - r * r) / 2
    return np.array([g, 0.0, -g]), np.array([1.0, -2 * r * np.cos(w), r * r])


def envelope(rate: int, seconds: float, attack_s: float, release_s: float, points=None) -> np.ndarray:
    """A call's loudness: a smooth rise over `attack_s`, a fall over `release_s`, and in
    between the shape of `points` (fractions and levels, as `contour`) or a steady 1."""
    n = max(2, int(round(seconds * rate)))
    body = contour(rate, seconds, points) if points else np.ones(n)
    t = np.arange(n) / rate
    up = np.clip(t / max(attack_s, 1e-4), 0, 1)
    down = np.clip((seconds - t) / max(release_s, 1e-4), 0, 1)
    return body * np.sin(0.5 * np.pi * up) ** 2 * np.sin(0.5 * np.pi * down) ** 2
