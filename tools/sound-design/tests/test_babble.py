"""The babble unit: many talkers blur into a murmur that swings at syllable rate with no
voice clear, it is the same on every render, it lies on the loop's circle, and the
library renders it again when espeak-ng changes."""
import os

import numpy as np
import pytest

from designer import library
from designer.loop import Loop
from designer.units import babble
from measure_speech import deepest_syllable_swing, syllable_rate_hz


@pytest.fixture(scope="module")
def murmur():
    loop = Loop(24)
    return loop, babble.crowd(loop, np.random.default_rng(5))


def test_a_crowd_swings_at_syllable_rate_with_no_voice_clear(murmur):
    loop, x = murmur
    assert x.shape == (2, loop.length)
    assert np.isclose(np.sqrt(np.mean(x * x)), 1.0)
    assert 3.0 <= syllable_rate_hz(x, loop.rate) <= 6.5
    crowd_swing = deepest_syllable_swing(x, loop.rate)
    # The measure tells: two people talking a metre away, with no room to blur them.
    close = babble.crowd(loop, np.random.default_rng(5), talkers=2, distance_m=(1.0, 1.01), critical_m=100.0,
                         lulls=0.0)
    assert crowd_swing < 0.6 < deepest_syllable_swing(close, loop.rate)
    # Talkers stand across the field, not all in the middle.
    left, right = x
    assert abs(np.corrcoef(left, right)[0, 1]) < 0.9


def test_the_same_seed_gives_the_same_crowd_and_the_loop_wraps(murmur):
    loop, x = murmur
    again = babble.crowd(loop, np.random.default_rng(5))
    assert np.array_equal(x, again)
    # Nothing stops at the seam: the step across it is like its neighbours'.
    seam = np.abs(x[:, 0] - x[:, -1])
    assert np.all(seam <= 4 * np.abs(np.diff(x[:, -480:])).max(axis=1))


def test_nonsense_is_made_of_each_languages_syllables():
    rng = np.random.default_rng(0)
    for language, (onsets, vowels, codas, _, _) in babble.PHONOLOGIES.items():
        words = babble.nonsense(rng, language, 20).split()
        assert len(words) == 20
        letters = set("".join(onsets.split() + vowels.split() + codas.split()))
        assert set("".join(words)) <= letters, language


def test_the_cache_knows_espeak_only_for_recipes_that_speak(tmp_path, monkeypatch):
    for key, source in [("urban/crowd", "from designer.units import babble\n"),
                        ("nature/river", "from designer.units import noise\n")]:
        os.makedirs(tmp_path / key.split("/")[0], exist_ok=True)
        (tmp_path / f"{key}.py").write_text(source)
    monkeypatch.setattr(library, "RECIPES_DIR", str(tmp_path))
    keys = {}
    for version in ("1.51", "1.52"):
        monkeypatch.setattr(library, "_ESPEAK", version)
        keys[version] = {key: library.cache_key(key) for key in ("urban/crowd", "nature/river")}
    assert keys["1.51"]["urban/crowd"] != keys["1.52"]["urban/crowd"]
    assert keys["1.51"]["nature/river"] == keys["1.52"]["nature/river"]


def test_a_laugh_is_voiced_bursts_at_about_five_a_second_above_the_speaking_voice():
    rate = 48000
    x = babble.laugh(np.random.default_rng(3), rate, 120.0)
    step = rate // 100
    env = np.sqrt(np.mean(x[: x.size // step * step].reshape(-1, step) ** 2, axis=1))
    spectrum = np.abs(np.fft.rfft(env - env.mean(), 8 * env.size))
    freqs = np.fft.rfftfreq(8 * env.size, 1 / 100)
    assert 3.5 <= freqs[np.argmax(spectrum)] <= 6.5
    # Its pitch: the strongest repetition of the loudest burst, 1.3–1.8 times the voice.
    loudest = int(np.argmax(env)) * step
    part = x[loudest - 1200:loudest + 1200]
    auto = np.correlate(part, part, "full")[part.size - 1:]
    lag = 60 + int(np.argmax(auto[60:400]))
    assert 1.2 * 120 <= rate / lag <= 1.9 * 120
    # As loud as talk: a laugh lost far under the voices would never be heard.
    talker = babble.talkers_for(np.random.default_rng(4), 1, (5.0, 5.0))[0]
    turns = babble._turns(babble._start_speaking(talker, ["balo meni toraka, sinu pela?"]))
    speech = np.sqrt(np.mean(np.concatenate(turns) ** 2))
    sounding = np.abs(x) > 0.05 * np.abs(x).max()
    assert 0.5 < np.sqrt(np.mean(x[sounding] ** 2)) / speech < 2.0
