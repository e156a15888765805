"""A body's mode driven by a force while something rests on it: a damped resonance whose
damping may change from moment to moment (a mallet pressed against a rim damps the
bowl while it rubs, and lets it ring free when lifted), run over the loop as a circle.

The mode is the one-pole complex resonator z[n] = p[n]·z[n−1] + x[n], p[n] =
exp(−6.91 / (T60[n]·rate) + i·2πf/rate), solved in blocks by cumulative products
(vectorised, so a minute of a mode costs a few milliseconds). The loop's own
steady state is found exactly: the ring left at the end carries over the start, as
the end's state s = z_end / (1 − Π p) started the loop.
"""
import numpy as np


def ring(force: np.ndarray, hz: float, decay_s, rate: int) -> np.ndarray:
    """The mode's motion (an impulse into it rings as a sine of unit amplitude) under
    `force`, its fall by 60 dB taking `decay_s` (one value, or one per sample)."""
    n = force.size
    decay = np.broadcast_to(np.asarray(decay_s, dtype=float), (n,))
    fall = -6.91 / (decay * rate)
    w = 2 * np.pi * hz / rate
    # Blocks short enough that the growing factor exp(−L) stays well inside a double.
    block = int(np.clip(25 / float(-fall.min()), 256, 1 << 16))
    # The turning part of the cumulative product is the same in every block, but for
    # where the block starts: made once.
    turn = np.exp(1j * w * np.arange(1, block + 1))
    out = np.zeros(n, dtype=complex)
    free = np.zeros(n, dtype=complex)     # the response to a unit state before the start
    state, unit = 0j, 1 + 0j
    for start in range(0, n, block):
        stop = min(n, start + block)
        size = stop - start
        shrink = np.cumsum(fall[start:stop])
        carry = np.exp(shrink) * turn[:size]
        inverse = np.exp(-shrink) * turn[:size].conj()
        out[start:stop] = carry * (state + np.cumsum(force[start:stop] * inverse))
        free[start:stop] = carry * unit
        state, unit = out[stop - 1], free[stop - 1]
    steady = state / (1 - unit)
    return (out + steady * free).imag
