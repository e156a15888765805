"""Every rendered recording as the library ships it: long enough, loud as its default
volume asks, under the peak ceiling, stereo, untiled, and seamless at the wrap."""
import os

import numpy as np
import pytest

from designer import library, loudness
from measure import band_energy, decoded, envelope, mono, repeated_stretch

RECIPES = library.recipe_keys()
# The whole library of 82 recordings fits in 120 MB.
LIBRARY_BUDGET_BYTES = 120e6


@pytest.mark.parametrize("key", RECIPES)
def test_length_loudness_and_peak(key):
    x, rate = decoded(key)
    recipe = library.load(key)
    assert x.shape == (2, int(round(recipe.SECONDS * rate))), "decodes to exactly the loop's samples"
    assert recipe.SECONDS >= 60
    volume = library._recordings()[library.library_path(key)]
    at_default = loudness.integrated(x, rate) + 20 * np.log10(volume)
    reference = library.REFERENCE_LUFS + 20 * np.log10(library.middle_volume())
    assert abs(at_default - reference) <= 2.0, f"{at_default:.1f} LUFS at its default volume"
    assert loudness.true_peak(x) <= -1.0


@pytest.mark.parametrize("key", RECIPES)
def test_seam_is_like_any_other_moment(key):
    x, rate = decoded(key)
    # No click: the step from the last sample to the first is one the sound makes nearby.
    span = int(0.05 * rate)
    seam = np.abs(x[:, 0] - x[:, -1])
    nearby = np.maximum(np.abs(np.diff(x[:, :span])).max(axis=1), np.abs(np.diff(x[:, -span:])).max(axis=1))
    assert np.all(seam <= nearby), f"seam step {seam} against {nearby} nearby"
    # No step in level or timbre, and no gap: across the wrap, the level of each band
    # changes no more than it does between neighbouring moments elsewhere in the loop.
    for low, high in [(None, 500), (500, 4000), (4000, None)]:
        env, steps = envelope(np.roll(x, x.shape[1] // 2, axis=1), rate, low, high, 0.1)
        db = 20 * np.log10(np.maximum(env, 1e-7))
        middle = env.size // 2
        change = abs(db[middle] - db[middle - 1])
        usual = np.abs(np.diff(db))
        assert change <= np.percentile(usual, 99) + 1.0, f"{low}-{high} Hz: {change:.1f} dB across the seam"
        assert db[middle - 1:middle + 1].min() >= np.percentile(db, 1) - 1.0, "a gap at the wrap"


@pytest.mark.parametrize("key", RECIPES)
def test_stereo_untiled_and_full_band(key):
    x, rate = decoded(key)
    left, right = x - x.mean(axis=1, keepdims=True)
    assert abs(np.corrcoef(left, right)[0, 1]) < 0.98, "the two sides differ"
    assert repeated_stretch(x, rate) < 0.5, "no stretch of the loop recurs"
    # The encoder keeps the band up to 16 kHz wherever the sound has highs at all.
    if band_energy(x, rate, 12000, 13000) > 1e-8:
        assert band_energy(x, rate, 15000, 16000) >= 1e-3 * band_energy(x, rate, 12000, 13000)


def test_library_fits_its_budget(rendered_library):
    sizes = [os.path.getsize(os.path.join(rendered_library, library.library_path(key))) for key in RECIPES]
    per_recording = LIBRARY_BUDGET_BYTES / library.catalogue.EXPECTED_RECORDINGS
    assert np.mean(sizes) <= per_recording, f"{np.mean(sizes) / 1e6:.2f} MB a recording"
