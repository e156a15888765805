"""Thunder from a lightning channel: heard when its pieces' distances allow, darker the
farther it is, loudest from pieces that run across the line of sight."""
import numpy as np
import pytest

from designer.units import lightning

RATE = 16000


def vertical(distance_m, height_m=2000.0, step_m=8.0):
    """A straight channel rising from the ground `distance_m` in front of the listener."""
    z = np.arange(step_m / 2, height_m, step_m)
    points = np.stack([np.zeros_like(z), np.full_like(z, distance_m), z], axis=1)
    headings = np.tile([0.0, 0.0, 1.0], (z.size, 1))
    return points, headings, np.full(z.size, 0.3)


def centroid(pair):
    spectrum = np.abs(np.fft.rfft(pair.mean(axis=0))) ** 2
    return np.sum(spectrum * np.fft.rfftfreq(pair.shape[1], 1 / RATE)) / spectrum.sum()


def test_thunder_arrives_over_the_spread_of_distances_and_darkens_with_them():
    near, first_near = lightning.thunder(np.random.default_rng(1), *vertical(1000.0), RATE)
    far, first_far = lightning.thunder(np.random.default_rng(1), *vertical(8000.0), RATE)
    assert first_near == pytest.approx(1000 / lightning.SPEED_OF_SOUND, rel=0.01)
    assert first_far == pytest.approx(8000 / lightning.SPEED_OF_SOUND, rel=0.01)
    # From the foot of the channel to its top, 1 km off: (√(1² + 2²) − 1) km of sound.
    spread = (np.hypot(1000, 2000) - 1000) / lightning.SPEED_OF_SOUND
    assert near.shape[1] / RATE == pytest.approx(spread + 0.5, abs=0.1)
    assert centroid(far) < 0.6 * centroid(near)


def test_pieces_across_the_line_of_sight_are_loudest():
    # One piece 1 km ahead, heading across the sight line, and one heading along it.
    points = np.array([[0.0, 1000.0, 1.5]])
    loud = [np.abs(lightning.thunder(np.random.default_rng(2), points, np.array([heading]), np.array([0.3]),
                                     RATE, kinks=1)[0]).max()
            for heading in ([1.0, 0.0, 0.0], [0.0, 1.0, 0.0])]
    assert loud[0] > 4 * loud[1]
