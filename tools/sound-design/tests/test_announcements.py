"""The announcement unit: a voice of nonsense, the same for the same seed, heard
through a PA horn that keeps only the middle band and never exceeds the voice's own
peak."""
import numpy as np

from designer.units import announcements
from measure import band_energy

RATE = 48000


def test_the_same_seed_reads_the_same_announcement_and_another_seed_another():
    first = announcements.voice(np.random.default_rng(4), RATE, phrases=2)
    assert first.size > RATE
    assert np.array_equal(first, announcements.voice(np.random.default_rng(4), RATE, phrases=2))
    other = announcements.voice(np.random.default_rng(5), RATE, phrases=2)
    assert other.size != first.size or not np.array_equal(other, first)


def test_the_loudspeaker_keeps_the_middle_band_and_the_level():
    voice = announcements.voice(np.random.default_rng(4), RATE, phrases=2)
    heard = announcements.loudspeaker(voice, RATE)
    assert np.abs(heard).max() <= np.abs(voice).max() * 1.01
    assert band_energy(voice, RATE, 20, 200) > 5 * band_energy(heard, RATE, 20, 200)
    assert band_energy(heard, RATE, 300, 4000) > 0.9
