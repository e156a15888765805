"""When things happen: point processes on the loop's circle. Times are seconds in
[0, loop.seconds); an event that rings past the end wraps to the start when placed."""
import numpy as np

from ..loop import Loop


def poisson(loop: Loop, rng: np.random.Generator, per_second: float) -> np.ndarray:
    """Independent events at a steady mean rate."""
    count = rng.poisson(per_second * loop.seconds)
    return np.sort(rng.uniform(0, loop.seconds, count))


def modulated(loop: Loop, rng: np.random.Generator, rate_curve: np.ndarray) -> np.ndarray:
    """Events whose rate follows a curve over the loop (events per second, sampled evenly
    over the loop), by thinning a steady process at the curve's peak."""
    peak = float(np.max(rate_curve))
    if peak <= 0:
        return np.zeros(0)
    candidates = poisson(loop, rng, peak)
    index = np.minimum((candidates / loop.seconds * rate_curve.size).astype(int), rate_curve.size - 1)
    return candidates[rng.uniform(0, peak, candidates.size) < rate_curve[index]]


def spaced(loop: Loop, rng: np.random.Generator, low_s: float, high_s: float) -> np.ndarray:
    """Events apart by irregular gaps between `low_s` and `high_s`, spread evenly round the
    circle: the gaps are drawn, then scaled so they close the loop, so the gap across
    the seam is one of them too."""
    gaps = []
    while sum(gaps) < loop.seconds or len(gaps) < 1:
        gaps.append(rng.uniform(low_s, high_s))
    # The count whose mean gap is nearest the drawn ones.
    count = max(1, int(round(loop.seconds / np.mean(gaps))))
    gaps = np.array(gaps[:count])
    gaps *= loop.seconds / gaps.sum()
    start = rng.uniform(0, loop.seconds)
    return np.sort((start + np.cumsum(gaps)) % loop.seconds)


def clustered(loop: Loop, rng: np.random.Generator, clusters_per_second: float, mean_size: float,
              spread_s: float) -> np.ndarray:
    """Bursts: cluster centres at a steady rate, each with a Poisson number of events
    scattered after it over about `spread_s`."""
    out = []
    for centre in poisson(loop, rng, clusters_per_second):
        size = 1 + rng.poisson(max(mean_size - 1, 0))
        out.append(centre + rng.exponential(spread_s, size))
    if not out:
        return np.zeros(0)
    return np.sort(np.concatenate(out) % loop.seconds)
