"""The footstep unit's gait: a walk that closes the loop's circle as any step follows
another, at a walking pace, the feet alternating, with pauses."""
import numpy as np
import pytest

from designer.loop import Loop
from designer.units import footsteps


@pytest.mark.parametrize("seconds, seed", [(60, 0), (61.7, 5), (90, 11), (75, 23)])
def test_gait_closes_the_circle_at_a_walking_pace(seconds, seed):
    loop = Loop(seconds)
    steps = footsteps.gait(loop, np.random.default_rng(seed))
    walking = [s for s in steps if s.force > 0.5]
    at = np.array([s.at for s in walking])
    assert np.all((0 <= at) & (at < seconds)) and np.all(np.diff(at) >= 0)
    # The gaps round the circle, the one across the seam among them.
    gaps = np.diff(np.append(at, at[0] + seconds))
    strides = gaps[gaps < 1.2]
    assert 1.6 <= 1 / np.median(strides) <= 2.0, "steps a second while walking"
    assert strides.min() > 0.4 and gaps.max() < 5.0
    assert 1 <= np.sum(gaps >= 1.2) <= seconds / 10, "a pause now and then"
    # Within a bout the feet alternate.
    feet = np.array([s.foot for s in walking])
    assert np.mean(feet[1:][gaps[:-1] < 1.2] != feet[:-1][gaps[:-1] < 1.2]) > 0.95


def test_a_step_lands_heel_then_toe():
    step = footsteps.Step(at=0.0, foot=1, force=1.0, toe_s=0.1, push_s=0.5, rise_s=0.015)
    load, _ = footsteps.ground_force(step, 48000, 1.0)
    loading = np.maximum(np.diff(load), 0)
    heel, toe = loading[: int(0.05 * 48000)].sum(), loading[int(0.09 * 48000): int(0.2 * 48000)].sum()
    assert heel > toe > 0.2 * heel, "the forefoot adds a second, smaller rise"
    assert load[int(0.8 * 48000):].max() < 1e-3, "the foot is off the ground after push-off"
