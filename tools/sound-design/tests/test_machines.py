"""Machines' pieces: a loop holds whole turns or is refused, a turn's swells sit where
they are asked and recur each turn, and a hum closes its phase at the seam."""
import numpy as np
import pytest

from designer.loop import Loop
from designer.units import machines


@pytest.mark.parametrize("seconds, period_s, turns", [(64, 1 / 3, 192), (64.8, 1.8, 36), (60, 0.75, 80)])
def test_whole_turns_counts_a_loop_that_holds_them(seconds, period_s, turns):
    assert machines.whole_turns(seconds, period_s) == turns


@pytest.mark.parametrize("seconds, period_s", [(60, 1.8), (64, 0.7), (10, 3.0)])
def test_whole_turns_refuses_a_loop_that_would_jump_at_its_wrap(seconds, period_s):
    with pytest.raises(ValueError):
        machines.whole_turns(seconds, period_s)


def test_turn_pulses_swell_at_their_phases_every_turn_and_across_the_seam():
    loop = Loop(6.0)
    period = 0.5
    level = machines.turn_pulses(loop, period, [0.0, 0.5], 0.2, [1.0, 0.5])
    turn = loop.samples(period)
    per_turn = level.reshape(-1, turn)
    assert np.allclose(per_turn, per_turn[0])
    # The first swell is centred on the turn's start, so half of it lies before the seam.
    assert level[0] == pytest.approx(1.0) and level[-1] > 0.99
    assert per_turn[0, turn // 2] == pytest.approx(0.5)
    assert per_turn[0, turn // 4] == 0.0
    with pytest.raises(ValueError):
        machines.turn_pulses(Loop(6.1), period, [0.0], 0.2, [1.0])


def test_hum_holds_its_partials_and_closes_at_the_seam():
    loop = Loop(8.0)
    x = machines.hum(loop, np.random.default_rng(1), {2: 1.0, 6: 0.1}, drift_hz=0.05)
    spectrum = np.abs(np.fft.rfft(x)) ** 2
    hz = np.fft.rfftfreq(x.size, 1 / loop.rate)
    near = lambda f: spectrum[np.abs(hz - f) < 2].sum()
    assert near(100) > 0.9 * spectrum.sum()
    assert 1e-3 < near(300) / near(100) < 1e-1
    # The step across the wrap is no larger than a sample's step at the hum's slope.
    assert abs(x[0] - x[-1]) <= np.abs(np.diff(x)).max()


@pytest.mark.parametrize("seconds, first_s, gap_turns", [(18.0, 0.3, 1.0), (17.1, 0.3, 0.5), (18.9, 1.2, 1.5)])
def test_wrap_gap_tells_a_loop_of_whole_turns_from_one_that_cuts_a_turn(seconds, first_s, gap_turns):
    import facts_objects_machines as machine_facts
    rng = np.random.default_rng(5)
    rate = 48000
    x = 0.01 * rng.standard_normal((2, int(seconds * rate)))
    for at in np.arange(first_s, seconds, 1.8):
        start = int(at * rate)
        x[:, start:start + 240] += rng.standard_normal(240) * np.hanning(240)
    assert machine_facts.turn_s(x, rate) == pytest.approx(1.8, abs=0.01)
    assert machine_facts.wrap_gap_turns(x, rate) == pytest.approx(gap_turns, abs=0.03)
