"""The last stage every recording passes: no offset, its loudness set for the library,
its true peak under the ceiling."""
import numpy as np
from scipy import ndimage, signal

from . import loudness
from .loop import Loop
from .units.filters import circular_sos

CEILING_DBTP = -1.0
# The limiter aims a little under the ceiling, since the encoder moves peaks a little.
LIMIT_DBTP = -1.6


def limit(stereo: np.ndarray, rate: int, ceiling_dbtp: float) -> tuple[np.ndarray, float]:
    """A look-ahead peak limiter over the loop as a circle, in steps of a millisecond: the
    gain falls over 5 ms before each true peak above the ceiling and returns at 20 dB a
    second. Returns the limited loop and the most gain taken, in dB."""
    step = rate // 1000
    over = signal.resample_poly(stereo, 4, 1, axis=-1)
    blocks = stereo.shape[-1] // step
    peak = np.max(np.abs(over[:, : blocks * step * 4]), axis=0).reshape(blocks, -1).max(axis=1)
    wanted = np.maximum(0.0, 20 * np.log10(np.maximum(peak, 1e-12)) - ceiling_dbtp)
    if wanted.max() <= 0:
        return stereo, 0.0
    ahead = 5
    held = ndimage.maximum_filter1d(wanted, 2 * ahead + 1, mode="wrap")
    release_db = 20.0 / 1000
    reduction = held.copy()
    previous = 0.0
    for _ in range(2):  # twice round the circle, so the recovery crosses the seam too
        for b in range(blocks):
            previous = max(held[b], previous - release_db)
            reduction[b] = previous
    # Averaging over no more than the hold keeps every block at least as low as it needs.
    window = np.hanning(2 * ahead + 3)[1:-1]
    reduction = ndimage.convolve1d(reduction, window / window.sum(), mode="wrap")
    centres = (np.arange(blocks) + 0.5) * step
    n = stereo.shape[-1]
    gain_db = np.interp(np.arange(n), np.concatenate([[centres[-1] - n], centres, [centres[0] + n]]),
                        np.concatenate([[reduction[-1]], reduction, [reduction[0]]]))
    return stereo * 10 ** (-gain_db / 20), float(reduction.max())


def finish(stereo: np.ndarray, loop: Loop, target_lufs: float) -> tuple[np.ndarray, dict]:
    """The loop without offset or subsonic rumble, at `target_lufs` integrated, its true
    peak under the ceiling. Also returns what was measured and done."""
    sos = signal.butter(2, 18, btype="highpass", fs=loop.rate, output="sos")
    x = circular_sos(np.atleast_2d(stereo), sos, warmup=loop.rate * 2)
    reduced = 0.0
    for _ in range(4):
        x = x * 10 ** ((target_lufs - loudness.integrated(x, loop.rate)) / 20)
        x, taken = limit(x, loop.rate, LIMIT_DBTP)
        reduced = max(reduced, taken)
        if abs(loudness.integrated(x, loop.rate) - target_lufs) < 0.1:
            break
    return x, {"lufs": loudness.integrated(x, loop.rate), "dbtp": loudness.true_peak(x), "limited_db": reduced}
