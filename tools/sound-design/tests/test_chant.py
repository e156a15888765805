"""Chant voices sing at their syllables' pitch, shape each syllable into its vowel, and
a shorter throat raises every formant."""
import numpy as np
import pytest

from designer.units import chant

RATE = 16000


def sung(vowel, hz=110.0, throat=None, singers=1):
    syllable = chant.Syllable(0.1, 1.2, hz, vowel)
    rng = np.random.default_rng(4)
    x = chant.voices(rng, RATE, [syllable], 1.6, singers=singers, groups=1, detune_cents=0.0 if singers == 1 else 10.0,
                     throat=throat)
    return x[int(0.4 * RATE): int(1.2 * RATE)]


def spectrum(x):
    return np.abs(np.fft.rfft(x * np.hanning(x.size))), np.fft.rfftfreq(x.size, 1 / RATE)


@pytest.mark.parametrize("hz", [98.0, 123.47, 330.0])
def test_a_voice_sings_at_its_syllables_pitch(hz):
    x = sung("a", hz)
    auto = np.correlate(x, x, "full")[x.size - 1:]
    lo, hi = int(RATE / (hz * 1.5)), int(RATE / (hz / 1.5))
    period = (lo + np.argmax(auto[lo:hi])) / RATE
    assert 1 / period == pytest.approx(hz, rel=0.02)


def centroid(x):
    level, freqs = spectrum(x)
    keep = (freqs > 200) & (freqs < 4000)
    return np.sum(level[keep] ** 2 * freqs[keep]) / np.sum(level[keep] ** 2)


def strongest_hz(x, low_hz, high_hz):
    level, freqs = spectrum(x)
    band = (freqs >= low_hz) & (freqs < high_hz)
    return freqs[band][np.argmax(level[band])]


@pytest.mark.parametrize("vowel, formant, low_hz, high_hz", [
    ("a", 0, 400, 1200), ("o", 0, 400, 1200), ("i", 1, 1500, 3200), ("e", 1, 1400, 3200), ("a", 1, 950, 1400),
])
def test_each_vowel_rings_at_its_formants(vowel, formant, low_hz, high_hz):
    # At a low pitch the harmonics lie close enough to find each formant's peak.
    expected = chant.VOWELS[vowel][formant]
    assert strongest_hz(sung(vowel, 98.0), low_hz, high_hz) == pytest.approx(expected, rel=0.12)


def test_a_childs_shorter_throat_raises_the_formants():
    assert centroid(sung("a", 330.0, throat=1.3)) == pytest.approx(1.3 * centroid(sung("a", 330.0, throat=1.0)), rel=0.12)
