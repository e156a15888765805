"""The renderer: deterministic from recipe and seed, and its cache keyed by what a
recipe is made of."""
import os

import numpy as np

from designer import library

QUICK = "nature/wind"


def test_same_recipe_and_seed_render_the_same_samples():
    first, _ = library.render_samples(QUICK)
    again, _ = library.render_samples(QUICK)
    other, _ = library.render_samples(QUICK, seed=library.load(QUICK).SEED + 1)
    assert np.array_equal(first, again)
    assert first.shape == other.shape and not np.allclose(first, other)


def test_cache_key_covers_what_a_recipe_imports_and_nothing_else():
    sources: set[str] = set()
    library._sources(os.path.join(library.RECIPES_DIR, QUICK + ".py"), sources)
    names = {os.path.relpath(path, library.TOOL_DIR) for path in sources}
    assert {"designer/units/noise.py", "designer/units/filters.py", "designer/loop.py"} <= names
    assert "designer/units/bubbles.py" not in names, "a unit the recipe does not use"


def test_every_recipe_names_a_catalogue_recording():
    paths = [library.library_path(key) for key in library.recipe_keys()]
    assert len(set(paths)) == len(paths)
