"""The held-mode unit: a mode rings as a damped sine, round the loop's circle, and
rings less long while something presses on it."""
import numpy as np
import pytest

from designer.units import held_modes

RATE = 8000


def free_ring(t, hz, decay_s):
    return np.where(t >= 0, np.exp(-6.91 * t / decay_s) * np.sin(2 * np.pi * hz * t), 0.0)


@pytest.mark.parametrize("at, decay_s", [(100, 2.0), (-50, 2.0), (-50, 40.0)],
                         ids=["within the loop", "over the seam", "a ring longer than the loop"])
def test_an_impulse_rings_as_a_damped_sine_round_the_circle(at, decay_s):
    n = RATE * 20
    force = np.zeros(n)
    force[at] = 1.0
    out = held_modes.ring(force, 440.0, decay_s, RATE)
    # The loop's steady state: every turn's ring before this one still sounding.
    t = (np.arange(n) - at % n) / RATE
    expected = sum(free_ring(t + turn * n / RATE, 440.0, decay_s) for turn in range(60))
    assert np.abs(out - expected).max() < 1e-9


def test_pressing_shortens_the_ring_only_while_it_presses():
    n = RATE * 20
    force = np.zeros(n)
    force[0] = 1.0
    decay = np.full(n, 6.0)
    decay[2 * RATE:3 * RATE] = 1.0          # a second's press: 60 dB down in a second
    held = held_modes.ring(force, 231.0, decay, RATE)
    free = held_modes.ring(force, 231.0, 6.0, RATE)

    def level(x, second):
        return np.sqrt(2 * np.mean(x[int(second * RATE):int((second + 0.5) * RATE)] ** 2))

    assert level(held, 1.0) == pytest.approx(level(free, 1.0), rel=1e-6)
    # Taken down by the press's fall over its second, and afterwards falling as freely.
    drop_db = 20 * np.log10(level(held, 5.0) / level(free, 5.0))
    assert drop_db == pytest.approx(-60 * (1 / 1.0 - 1 / 6.0), abs=0.5)
    assert 20 * np.log10(level(held, 9.0) / level(held, 5.0)) == pytest.approx(-60 * 4 / 6.0, abs=0.3)
