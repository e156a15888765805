"""Calls in a scene: the bouts an individual calls in, the shapes of its glides, and a
caller crossing the field as it calls."""
import numpy as np
import pytest

from designer.loop import Loop
from designer.units import calls

RATE = 48000


def test_bouts_keep_their_sizes_spacing_and_gaps_round_the_circle():
    loop = Loop(120.0)
    bouts = calls.bouts(loop, np.random.default_rng(6), (15, 25), (2, 5), (0.3, 0.6))
    starts = np.array([b[0] for b in bouts])
    gaps = np.diff(np.append(starts, starts[0] + loop.seconds))
    assert gaps.sum() == pytest.approx(loop.seconds), "the gap across the seam is one of them"
    assert 12 <= gaps.min() and gaps.max() <= 30
    for bout in bouts:
        assert 2 <= bout.size <= 5
        spacing = np.diff(np.unwrap(bout, period=loop.seconds))
        assert np.all((spacing >= 0.3) & (spacing <= 0.6))
        assert np.all((bout >= 0) & (bout < loop.seconds))


def test_curve_passes_through_its_points_smoothly():
    glide = calls.curve([(0, 1000), (0.5, 3000), (1, 2000)], 0.2, RATE)
    assert glide[0] == 1000 and glide[-1] == pytest.approx(2000)
    assert glide[glide.size // 2] == pytest.approx(3000, rel=0.01)
    assert np.abs(np.diff(glide)).max() < 2000 / (0.1 * RATE) * 2, "no jump between points"


def test_a_moving_caller_goes_from_one_side_to_the_other():
    mono = calls.tone(np.full(RATE, 1000.0), np.ones(RATE), RATE)
    pair = calls.moving(mono, RATE, 1.0, [(0, -1), (1, 1)])
    edge = RATE // 20
    left, right = np.abs(pair[:, :edge]).max(axis=1), np.abs(pair[:, -edge:]).max(axis=1)
    assert left[0] > 10 * left[1] and right[1] > 10 * right[0]
    assert np.sum(pair ** 2) == pytest.approx(np.sum(mono ** 2), rel=0.02), "equal power on the way"


def test_each_echoing_call_rings_with_a_response_of_its_own():
    loop = Loop(4.0)
    rng = np.random.default_rng(8)
    # A broadband call, so its tails can be told apart by their fine structure.
    call = calls.band_noise(rng, RATE // 20, RATE, 500, 8000) * calls.swell(0.05, RATE, 0.005, 0.02)
    first, second = loop.zeros(2), loop.zeros(2)
    calls.echoing(loop, rng, first, call, 1.0, 20.0, 0.0, 1.0, 0.5)
    calls.echoing(loop, rng, second, call, 1.0, 20.0, 0.0, 1.0, 0.5)
    start, tail = RATE, slice(int(1.3 * RATE), int(2.3 * RATE))
    # The direct sound is the same call; what the space returns after it is not.
    direct = slice(start, start + RATE // 100)
    np.testing.assert_allclose(first[:, direct], second[:, direct], atol=1e-3 * np.abs(first).max())
    a, b = first[0, tail], second[0, tail]
    assert np.sqrt(np.mean(a * a)) > 0.01 * np.abs(first).max(), "the call rings on after it ends"
    assert abs(np.dot(a, b)) < 0.2 * np.linalg.norm(a) * np.linalg.norm(b)
