"""The space units: a widened sound keeps its events where they were, and its sides differ."""
import numpy as np

from designer.loop import Loop
from designer.units import space


def test_widening_keeps_a_click_in_place_and_decorrelates_a_noise():
    loop = Loop(4)
    rng = np.random.default_rng(1)
    click = loop.zeros()
    click[loop.length // 2] = 1.0
    heard = np.abs(space.widen(loop, rng, click, 1.0)).sum(axis=0)
    around = np.flatnonzero(heard > 1e-3 * heard.max()) - loop.length // 2
    # A filter spread over the whole loop would scatter the click everywhere.
    assert around.min() > -0.012 * loop.rate and around.max() < 0.012 * loop.rate
    noise = np.random.default_rng(2).standard_normal(loop.length)
    left, right = space.widen(loop, rng, noise, 1.0)
    assert abs(np.corrcoef(left, right)[0, 1]) < 0.2
    assert np.allclose([left.std(), right.std()], 1.0, atol=0.05)
