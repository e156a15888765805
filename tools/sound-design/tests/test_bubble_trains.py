"""Bubble trains: an orifice's releases close the circle evenly, each row rings at its
bubble's Minnaert pitch, and a bubble laid near the end rings on at the start."""
import numpy as np
import pytest

from designer.units import bubble_trains, bubbles

RATE = 48000


@pytest.mark.parametrize("jitter", [0.0, 0.1])
def test_releases_are_even_round_the_circle_seam_included(jitter):
    times = bubble_trains.releases(10.0, np.random.default_rng(1), 4.0, jitter)
    assert times.size == 40
    gaps = np.diff(np.concatenate([times, [times[0] + 10.0]]))
    assert gaps.mean() == pytest.approx(0.25)
    assert gaps.std() <= 0.25 * max(jitter, 1e-3) * 1.5


@pytest.mark.parametrize("radius_m", [0.5e-3, 1.5e-3, 3.2e-3])
def test_rows_ring_at_the_minnaert_pitch_and_die_as_their_size_says(radius_m):
    row = bubble_trains.rows(np.array([radius_m]), np.zeros(1), np.ones(1), RATE, RATE // 10)[0]
    spectrum = np.abs(np.fft.rfft(row, 8 * row.size))
    hz = np.fft.rfftfreq(8 * row.size, 1 / RATE)
    assert hz[np.argmax(spectrum)] == pytest.approx(bubbles.minnaert_hz(radius_m), rel=0.02)
    # Unlike the single bubble's maker it is not louder for its size: the caller says.
    assert 0.75 < np.abs(row).max() <= 1.0
    decay = bubbles.damping_per_s(bubbles.minnaert_hz(radius_m))
    later = int(RATE * 3 / decay)
    assert np.abs(row[later:later + 200]).max() < 0.1


def test_lay_places_each_bubble_on_its_side_and_wraps_past_the_end():
    length = RATE
    out = bubble_trains.lay(length, RATE, np.array([0.999]), np.array([1e-3]), np.zeros(1), np.ones(1),
                            np.array([-1.0]))
    assert np.abs(out[1]).max() < 1e-12
    assert np.abs(out[0, : RATE // 100]).max() > 0.3
