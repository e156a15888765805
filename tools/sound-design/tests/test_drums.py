"""The drum unit: a speed curve becomes a whole number of turns on the loop, places on
the turn are passed as often as the drum turns (across the seam too), and a wash's
runs and rests close the circle."""
import numpy as np
import pytest

from designer.loop import Loop
from designer.units import drums

LOOP = Loop(10, rate=4800)


@pytest.mark.parametrize("turns_per_s", [0.83, 16.7, 3.0])
def test_a_steady_drum_turns_a_whole_number_of_times_and_passes_each_lifter_once_a_turn(turns_per_s):
    turned = drums.turns(LOOP, np.full(LOOP.length, turns_per_s))
    whole = round(turned[-1])
    assert turned[0] == 0
    # The step from the last sample round to the first is the same as any other.
    assert np.isclose(whole - turned[-1], turned[1] - turned[0])
    assert abs(whole - turns_per_s * LOOP.seconds) <= 0.5
    for per_turn in (1, 3):
        for offset in (0.0, 0.37, 0.999):
            assert drums.crossings(LOOP, turned, per_turn, offset).size == whole * per_turn


def test_a_wash_runs_and_rests_round_the_whole_loop():
    speed = drums.programme(LOOP, np.random.default_rng(3), 0.8, (2.0, 3.0), (0.8, 1.2), ramp_s=0.3)
    assert speed.min() == 0 and np.isclose(speed.max(), 0.8)
    # Still about a third of the time and turning the rest, with soft starts and stops.
    resting = np.mean(speed < 1e-9)
    assert 0.15 < resting < 0.5
    assert np.abs(np.diff(np.append(speed, speed[0]))).max() < 0.8 / (0.3 * LOOP.rate) * 2
    # A drum at rest sets nothing off.
    turned = drums.turns(LOOP, speed)
    times = drums.crossings(LOOP, turned, 3)
    assert np.all(speed[(times * LOOP.rate).astype(int)] > 0)
