"""The rail unit: a train's axles sit in bogie pairs, and each strikes every joint it
rolls over, once, when it is over it."""
import numpy as np
import pytest

from designer.units import rail


def test_axles_come_in_bogie_pairs_with_the_couplings_pair_close_behind():
    consist = rail.Consist(cars=3, car_m=26.0, bogie_centres_m=18.0, axle_m=2.5)
    axles = consist.axles()
    assert axles.size == 12 and np.all(np.diff(axles) > 0)
    assert axles[0] > 0 and axles[-1] < consist.length_m
    # A bogie's pair, a car's length of quiet, a pair, the next car's pair across the coupling.
    np.testing.assert_allclose(np.diff(axles), [2.5, 15.5, 2.5, 5.5] * 2 + [2.5, 15.5, 2.5])
    # Every car is the same: the pattern's period is the car's length.
    np.testing.assert_allclose(axles[4:8] - axles[:4], 26.0)


@pytest.mark.parametrize("speeding_up", [False, True])
def test_each_axle_strikes_each_joint_once_when_over_it(speeding_up):
    times = np.linspace(0, 10, 2001)
    speed = 20.0 + (3.0 if speeding_up else 0.0) * times
    travelled = np.concatenate([[0.0], np.cumsum((speed[1:] + speed[:-1]) / 2 * np.diff(times))])
    offsets = np.array([0.0, 2.5, 7.0])
    hits, which = rail.crossings(times, travelled, offsets, spacing_m=25.0, phase_m=-30.0)
    assert np.all(np.diff(hits) >= 0)
    where = np.interp(hits, times, travelled) - offsets[which]
    # Over a joint (every 25 m from −30 m) at each strike ...
    np.testing.assert_allclose((where + 30.0) / 25.0, np.round((where + 30.0) / 25.0), atol=1e-6)
    for index, offset in enumerate(offsets):
        # ... and over every joint its path crosses, each once.
        mine = np.sort(where[which == index])
        first, last = np.ceil((0 - offset + 30) / 25), np.floor((travelled[-1] - offset + 30) / 25)
        np.testing.assert_allclose(mine, -30.0 + 25.0 * np.arange(first, last + 1), atol=1e-6)
