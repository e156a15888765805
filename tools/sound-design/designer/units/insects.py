"""Stridulating insects: a cricket closes its wings and the file's teeth, struck by the
scraper, set the harp ringing at its carrier, nearly a pure tone, one sound pulse per
closing stroke. Strokes come at the pulse rate, grouped into chirps (a field cricket) or
run on as long trills (a katydid, a bush cricket). Each individual keeps its own
carrier and rates, never exactly on time."""
import numpy as np

from ..loop import Loop
from . import scatter


def pulses(loop: Loop, rng: np.random.Generator, starts_s: np.ndarray, lengths_s: np.ndarray,
           carrier_hz: float, amps: np.ndarray, glide: float = -0.03, spread: float = 0.004,
           overtone: float = 0.05) -> np.ndarray:
    """Sound pulses laid on the loop (wrapping), each a tone burst at about `carrier_hz`
    (each its own by `spread`, as a fraction) falling by `glide` over the pulse as the
    harp is damped, with a quick rise and a slower fall and a faint second harmonic."""
    count = len(starts_s)
    if count == 0:
        return loop.zeros()
    lengths = np.maximum(np.asarray(lengths_s, dtype=float), 2e-3)
    width = int(lengths.max() * loop.rate) + 2
    t = np.arange(width)[None, :] / loop.rate
    span = lengths[:, None]
    f0 = carrier_hz * (1 + spread * rng.standard_normal(count))[:, None]
    # Phase of a linear glide: f0·(t + glide·t²/(2·span)).
    theta = 2 * np.pi * f0 * (t + glide * t * t / (2 * span)) + rng.uniform(0, 2 * np.pi, (count, 1))
    u = np.clip(t / span, 0, 1)
    rise = 0.25
    env = np.where(u < rise, np.sin(0.5 * np.pi * u / rise) ** 2, np.cos(0.5 * np.pi * (u - rise) / (1 - rise)) ** 2)
    env *= t < span
    grains = np.asarray(amps, dtype=float)[:, None] * env * (np.sin(theta) + overtone * np.sin(2 * theta))
    return scatter.lay(loop.length, np.round(np.asarray(starts_s) * loop.rate).astype(np.int64), grains)


def on_circle(loop: Loop, rng: np.random.Generator, per_second: float, jitter: float) -> np.ndarray:
    """Times at a steady rate whose gaps vary by `jitter` (a fraction of the mean gap),
    scaled so they close round the loop: a rhythm with no seam in it."""
    count = max(1, int(round(per_second * loop.seconds)))
    gaps = np.maximum(1 + jitter * rng.standard_normal(count), 0.3)
    gaps *= loop.seconds / gaps.sum()
    return (rng.uniform(0, loop.seconds) + np.cumsum(gaps)) % loop.seconds


def cricket(loop: Loop, rng: np.random.Generator, carrier_hz: float, pulse_hz: float, chirp_hz: float,
            pulses_per_chirp: tuple[int, int] = (3, 5), jitter: float = 0.08, duty: float = 0.6,
            glide: float = -0.03) -> np.ndarray:
    """One field cricket chirping: chirps at `chirp_hz` (gaps varying by `jitter`), each
    of 3–5 pulses at `pulse_hz`, each pulse `duty` of the pulse period; the first pulse
    of a chirp a little softer, the level of each chirp its own. Unit peak amplitude."""
    chirps = on_circle(loop, rng, chirp_hz, jitter)
    starts, lengths, amps = [], [], []
    period = 1 / pulse_hz
    for at in chirps:
        count = int(rng.integers(pulses_per_chirp[0], pulses_per_chirp[1] + 1))
        level = rng.uniform(0.75, 1.0)
        offsets = np.cumsum(np.concatenate([[0.0], period * rng.uniform(0.95, 1.05, count - 1)]))
        profile = np.ones(count)
        profile[0] = rng.uniform(0.55, 0.85)
        starts.append(at + offsets)
        lengths.append(duty * period * rng.uniform(0.9, 1.1, count))
        amps.append(level * profile)
    return pulses(loop, rng, np.concatenate(starts), np.concatenate(lengths), carrier_hz, np.concatenate(amps),
                  glide=glide)


def trill(loop: Loop, rng: np.random.Generator, carrier_hz: float, pulse_hz: float, song_s: tuple[float, float],
          gap_s: tuple[float, float], duty: float = 0.5, glide: float = -0.02, spread: float = 0.006,
          overtone: float = 0.05) -> np.ndarray:
    """An insect that trills: pulses at `pulse_hz` run on for a song of `song_s`, rising
    in and fading out, then a pause of `gap_s`, round the loop. Unit peak amplitude."""
    starts, lengths, amps = [], [], []
    at = rng.uniform(0, loop.seconds)
    end = at + loop.seconds
    while True:
        song = rng.uniform(*song_s)
        pause = rng.uniform(*gap_s)
        if at + song + pause > end:
            break
        count = max(2, int(song * pulse_hz))
        offsets = np.cumsum(rng.uniform(0.97, 1.03, count)) / pulse_hz
        shape = np.minimum(1, np.minimum(offsets, offsets[-1] - offsets + 1 / pulse_hz) / min(0.3, song / 3))
        starts.append(at + offsets)
        lengths.append(np.full(count, duty / pulse_hz))
        amps.append(rng.uniform(0.7, 1.0) * np.sqrt(shape))
        at += song + pause
    if not starts:
        return loop.zeros()
    times = np.concatenate(starts) % loop.seconds
    return pulses(loop, rng, times, np.concatenate(lengths), carrier_hz, np.concatenate(amps), glide=glide,
                  spread=spread, overtone=overtone)
