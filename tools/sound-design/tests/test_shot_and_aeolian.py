"""The units wind and fire are made of: shot noise of small contacts, and aeolian tones
gliding with the wind."""
import numpy as np
import pytest

from designer.loop import Loop
from designer.units import aeolian, shot

LOOP = Loop(4.0)


def test_impulse_rate_follows_its_curve_with_a_heavy_capped_tail():
    rng = np.random.default_rng(5)
    half = LOOP.length // 2
    # A curve of a few points is drawn out over the loop: busy for the first half, then silent.
    curve = np.repeat([2000.0, 0.0], 200)
    train = shot.impulses(LOOP, rng, curve, tail=1.5, cap=30.0)
    edge = LOOP.length // 200  # where the curve ramps from one to the other
    busy = np.count_nonzero(train[edge: half - edge])
    assert busy == pytest.approx(2000 * (half - 2 * edge) / LOOP.rate, rel=0.1)
    assert np.count_nonzero(train[half + edge: -edge]) == 0
    strengths = np.abs(train[train != 0])
    assert strengths.min() >= 1.0 and strengths.max() <= 30.0
    assert np.percentile(strengths, 99) > 5 * np.median(strengths), "a few far louder than the rest"


def test_ring_wraps_a_late_tick_onto_the_start_and_keeps_its_energy():
    rng = np.random.default_rng(1)
    train = np.zeros(LOOP.length)
    train[-10] = 2.0
    kernel = shot.tick(rng, LOOP.rate, 0.004, 1000, 8000)
    out = shot.ring(LOOP, rng, train, [kernel])
    assert np.sum(out ** 2) == pytest.approx(4.0 * np.sum(kernel ** 2))
    np.testing.assert_allclose(out[-10:], 2 * kernel[:10])
    np.testing.assert_allclose(out[: kernel.size - 10], 2 * kernel[10:])


def test_tone_glides_along_its_curve_and_closes_at_the_seam():
    rng = np.random.default_rng(2)
    glide = 600 + 300 * np.sin(2 * np.pi * np.arange(LOOP.length) / LOOP.length)  # 600 → 900 → 300 → 600
    x = aeolian.tone(LOOP, rng, glide, 10.0, purity=0.6)
    assert np.sqrt(np.mean(x * x)) == pytest.approx(1.0)
    window = 4800
    for at in [0, LOOP.length // 4, 3 * LOOP.length // 4]:
        piece = np.roll(x, -at + window // 2)[:window] * np.hanning(window)
        peak = np.fft.rfftfreq(window, 1 / LOOP.rate)[np.argmax(np.abs(np.fft.rfft(piece)))]
        assert peak == pytest.approx(glide[at], abs=25), f"at sample {at}"
    # Across the wrap the tone steps no further than its largest step anywhere else.
    assert abs(x[0] - x[-1]) <= np.abs(np.diff(x)).max()
