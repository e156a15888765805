"""Rough voices: the source's pitch and its period doubling, and formants where they
are asked for."""
import numpy as np
import pytest

from designer.units import rough_voice

RATE = 48000


def spectrum(x):
    return np.fft.rfftfreq(x.size, 1 / RATE), np.abs(np.fft.rfft(x * np.hanning(x.size)))


def level_near(x, hz, width=15.0):
    freqs, mag = spectrum(x)
    return mag[np.abs(freqs - hz) < width].max()


@pytest.mark.parametrize("subharmonic", [0.0, 1.0])
def test_source_sounds_its_pitch_and_half_of_it_only_when_doubling(subharmonic):
    f0 = np.full(RATE // 2, 400.0)
    x = rough_voice.source(np.random.default_rng(3), f0, RATE, jitter=0.002, shimmer=0.01, subharmonic=subharmonic)
    assert np.sqrt(np.mean(x * x)) == pytest.approx(1.0)
    ratio = level_near(x, 200) / level_near(x, 400)
    assert (ratio > 0.1) if subharmonic else (ratio < 0.02)


def test_formants_lift_the_harmonics_under_them():
    f0 = np.full(RATE // 2, 200.0)
    x = rough_voice.source(np.random.default_rng(4), f0, RATE, tilt=0.0, jitter=0.0, shimmer=0.0)
    y = rough_voice.formants(x, RATE, [(1400, 150, 0.0), (3000, 200, -6.0)])
    gains = {hz: level_near(y, hz) / level_near(x, hz) for hz in (600, 1400, 2200, 3000)}
    assert gains[1400] > 5 * gains[600] and gains[1400] > 5 * gains[2200]
    assert gains[2200] < gains[3000] < gains[1400]
