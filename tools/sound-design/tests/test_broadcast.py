"""Programme material: talk comes in syllables at a speaking pace through a voice's
formants, and music keeps to its scale."""
import numpy as np
import pytest

from designer.loop import Loop
from designer.units import broadcast

LOOP = Loop(20.0, 8000)


def test_talk_comes_in_syllables_through_formants():
    x = broadcast.talk(LOOP, np.random.default_rng(1), 120.0)
    frame = LOOP.rate // 100
    level = np.sqrt(np.mean(x[: x.size // frame * frame].reshape(-1, frame) ** 2, axis=1))
    spectrum = np.abs(np.fft.rfft(level - level.mean())) ** 2
    hz = np.fft.rfftfreq(level.size, 1 / 100)
    # Above the phrases' own pace, the level swings most at syllable rate, four to six a second.
    faster = (hz >= 2) & (hz < 40)
    assert 3 <= hz[faster][np.argmax(spectrum[faster])] <= 8
    power = np.abs(np.fft.rfft(x)) ** 2
    freqs = np.fft.rfftfreq(x.size, 1 / LOOP.rate)
    # The voice and its formants hold the energy below 4 kHz, centred where speech is;
    # the pauses leave gaps.
    assert power[(freqs > 80) & (freqs < 4000)].sum() > 0.9 * power.sum()
    assert 300 < np.sum(freqs * power) / power.sum() < 1500
    assert np.mean(level < 0.05 * level.max()) > 0.1


@pytest.mark.parametrize("bowed", [False, True])
def test_music_keeps_to_its_scale(bowed):
    tonic = 220.0
    x = broadcast.music(LOOP, np.random.default_rng(2), tonic, 100.0, bowed)
    power = np.abs(np.fft.rfft(x)) ** 2
    freqs = np.fft.rfftfreq(x.size, 1 / LOOP.rate)
    pitched = (freqs > 80) & (freqs < 2000)
    semitones = 12 * np.log2(freqs[pitched] / tonic)
    # Melody, bass and chords: their notes lie on the key's semitones, in tune.
    in_tune = np.abs(semitones - np.round(semitones)) < 0.25
    assert power[pitched][in_tune].sum() > 0.85 * power[pitched].sum()
