"""Integrated loudness (ITU-R BS.1770-4) and true peak, for stereo loops.

Written here: Debian packages no loudness meter for Python, and the standard's
K-weighting, gating and 4× oversampled peak are a few lines of numpy and scipy.
"""
import numpy as np
from scipy import signal

ABSOLUTE_GATE = -70.0
RELATIVE_GATE = -10.0


def _k_weighting(rate: int) -> np.ndarray:
    # The standard's two stages as analogue prototypes through the bilinear transform, so
    # that any rate gets its own coefficients (at 48 kHz they are the standard's).
    f0, gain_db, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = np.tan(np.pi * f0 / rate)
    vh, vb = 10 ** (gain_db / 20), 10 ** (gain_db / 20) ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    f1, q1 = 38.13547087602444, 0.5003270373238773
    k = np.tan(np.pi * f1 / rate)
    a0 = 1 + k / q1 + k * k
    high_pass = [1.0, -2.0, 1.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q1 + k * k) / a0]
    return np.array([shelf, high_pass])


def block_loudness(stereo: np.ndarray, rate: int, block_s: float = 0.4, hop_s: float = 0.1) -> np.ndarray:
    """The loudness of each 400 ms block, 100 ms apart (momentary loudness)."""
    weighted = signal.sosfilt(_k_weighting(rate), np.atleast_2d(stereo), axis=-1)
    power = np.sum(weighted ** 2, axis=0)
    block, hop = int(block_s * rate), int(hop_s * rate)
    cumulative = np.concatenate([[0.0], np.cumsum(power)])
    starts = np.arange(0, power.size - block + 1, hop)
    mean = (cumulative[starts + block] - cumulative[starts]) / block
    return -0.691 + 10 * np.log10(np.maximum(mean, 1e-20))


def integrated(stereo: np.ndarray, rate: int) -> float:
    """Gated integrated loudness in LUFS."""
    blocks = block_loudness(stereo, rate)
    kept = blocks[blocks > ABSOLUTE_GATE]
    if kept.size == 0:
        return float("-inf")
    relative = 10 * np.log10(np.mean(10 ** (kept / 10))) + RELATIVE_GATE
    kept = kept[kept > relative]
    return float(10 * np.log10(np.mean(10 ** (kept / 10))))


def loudness_range(stereo: np.ndarray, rate: int) -> float:
    """EBU Tech 3342 loudness range: the spread (10th to 95th percentile) of 3 s short-term
    loudness, gated."""
    blocks = block_loudness(stereo, rate, 3.0, 1.0)
    kept = blocks[blocks > ABSOLUTE_GATE]
    if kept.size == 0:
        return 0.0
    relative = 10 * np.log10(np.mean(10 ** (kept / 10))) - 20
    kept = kept[kept > relative]
    return float(np.percentile(kept, 95) - np.percentile(kept, 10))


def true_peak(stereo: np.ndarray) -> float:
    """The highest sample peak after 4× oversampling, in dBFS (dBTP)."""
    over = signal.resample_poly(np.atleast_2d(stereo), 4, 1, axis=-1)
    return float(20 * np.log10(max(np.max(np.abs(over)), 1e-12)))
