"""The measure behind the check that nothing in a loop is tiled: it tells a copy and a
reused event shape from a sound that merely rings on."""
import numpy as np
import pytest

from measure import repeated_stretch

RATE = 48000
rng = np.random.default_rng(3)


def tiled_noise():
    return np.tile(rng.standard_normal(RATE * 5), 12)


def one_strike_reused():
    loop = 0.01 * rng.standard_normal(RATE * 60)
    strike = rng.standard_normal(2000) * np.exp(-np.arange(2000) / 300)
    for start in range(0, loop.size - 3000, RATE * 3):
        loop[start:start + 2000] += strike
    return loop


def ringing_tone():
    t = np.arange(RATE * 60) / RATE
    return np.sin(2 * np.pi * 440 * t) * (1 + 0.3 * np.sin(2 * np.pi * 0.5 * t)) + 0.05 * rng.standard_normal(t.size)


@pytest.mark.parametrize("make, low, high", [
    (tiled_noise, 0.99, 1.01),
    (one_strike_reused, 0.8, 1.01),
    (ringing_tone, 0.0, 0.1),
])
def test_repeated_stretch(make, low, high):
    assert low <= repeated_stretch(make(), RATE) <= high
