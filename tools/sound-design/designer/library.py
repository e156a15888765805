"""The library as recipes make it: which recipe makes which catalogue recording, how
loud each must be, and rendering with a cache that knows what a recipe depends on."""
import ast
import fcntl
import hashlib
import importlib.util
import json
import os
import subprocess
import sys
import time

import numpy as np

from . import encode, master
from .loop import Loop

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL_DIR = os.path.dirname(HERE)
RECIPES_DIR = os.path.join(TOOL_DIR, "recipes")
REPO = os.path.dirname(os.path.dirname(TOOL_DIR))
DEFAULT_OUT = os.path.join(REPO, "build", "sound-library")

sys.path.insert(0, os.path.join(REPO, "tools", "sound-pack"))
import catalogue  # noqa: E402  (the pack tools' reading of the interface's catalogue)

# A recording whose default volume is the catalogue's middle one sits at the programme
# level of EBU R 128; the rest sit as much higher or lower as their default volumes ask,
# so that at its default volume every recording is as loud as the others. The user's
# own sounds are matched to the same level at that middle volume.
REFERENCE_LUFS = -23.0
# Bumped when what the renderer writes changes in a way no recipe's source shows.
FORMAT = 1


def _recordings():
    return {path[len("sounds/"):]: volume for path, _, volume in catalogue.recordings()}


def middle_volume() -> float:
    volumes = sorted(_recordings().values())
    return volumes[len(volumes) // 2]


def target_lufs(library_path: str) -> float:
    """The integrated loudness the file at `library_path` (e.g. "nature/river.mp3") is made at."""
    return REFERENCE_LUFS - 20 * np.log10(_recordings()[library_path] / middle_volume())


def recipe_keys() -> list[str]:
    """Every recipe, as "category/name", in a stable order."""
    keys = []
    for category in sorted(os.listdir(RECIPES_DIR)):
        folder = os.path.join(RECIPES_DIR, category)
        if os.path.isdir(folder):
            keys += [f"{category}/{name[:-3]}" for name in sorted(os.listdir(folder))
                     if name.endswith(".py") and not name.startswith("_")]
    return keys


def library_path(key: str) -> str:
    """The catalogue file a recipe makes: its category folder and name, or for a name
    the catalogue keeps in the library's top folder (the alarm), the name alone."""
    recordings = _recordings()
    nested = key + ".mp3"
    if nested in recordings:
        return nested
    top = key.split("/")[-1] + ".mp3"
    if top in recordings:
        return top
    raise KeyError(f"recipe {key} makes no recording of the catalogue")


def find(name: str) -> str:
    """A recipe key from what a person types: "nature/river", "river" or "river.mp3"."""
    name = name.removesuffix(".mp3").removesuffix(".py")
    keys = recipe_keys()
    if name in keys:
        return name
    matches = [key for key in keys if key.split("/")[-1] == name.split("/")[-1]]
    if len(matches) == 1:
        return matches[0]
    raise KeyError(f"no recipe named {name}" if not matches else f"{name} is ambiguous: {matches}")


def load(key: str):
    """The recipe's module, freshly imported."""
    path = os.path.join(RECIPES_DIR, key + ".py")
    spec = importlib.util.spec_from_file_location("recipe_" + key.replace("/", "_").replace("-", "_"), path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def _sources(path: str, seen: set[str]) -> None:
    """`path` and every module of the designer it imports, transitively."""
    if path in seen or not os.path.isfile(path):
        return
    seen.add(path)
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read())
    package = os.path.dirname(path)
    for node in ast.walk(tree):
        names = []
        if isinstance(node, ast.ImportFrom):
            if node.level:
                base = package
                for _ in range(node.level - 1):
                    base = os.path.dirname(base)
            elif node.module and node.module.split(".")[0] == "designer":
                base = TOOL_DIR
            else:
                continue
            module = (node.module or "").split(".")
            target = os.path.join(base, *[part for part in module if part])
            names = [target] + [os.path.join(target, alias.name) for alias in node.names]
        elif isinstance(node, ast.Import):
            names = [os.path.join(TOOL_DIR, *alias.name.split(".")) for alias in node.names
                     if alias.name.split(".")[0] == "designer"]
        for name in names:
            _sources(name + ".py", seen)
            _sources(os.path.join(name, "__init__.py"), seen)


def cache_key(key: str) -> str:
    """A digest of everything a recipe's file depends on: its own source, the designer's
    modules it imports (with the renderer's own), the loudness it is made at, LAME, and
    for a recipe whose voices espeak-ng speaks, espeak-ng."""
    seen: set[str] = set()
    for path in [os.path.join(RECIPES_DIR, key + ".py"), os.path.join(HERE, "library.py")]:
        _sources(path, seen)
    digest = hashlib.sha256(f"format {FORMAT} lufs {target_lufs(library_path(key)):.3f}\n".encode())
    digest.update(_lame_version().encode())
    if SPEAKING_UNIT in seen:
        digest.update(_espeak_version().encode())
    for path in sorted(seen):
        digest.update(os.path.relpath(path, TOOL_DIR).encode())
        with open(path, "rb") as f:
            digest.update(hashlib.sha256(f.read()).digest())
    return digest.hexdigest()


_LAME = None
_ESPEAK = None
# The unit whose sounds espeak-ng makes: its output changes with espeak-ng's version.
SPEAKING_UNIT = os.path.join(HERE, "units", "babble.py")


def _lame_version() -> str:
    global _LAME
    if _LAME is None:
        _LAME = subprocess.run(["lame", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    return _LAME


def _espeak_version() -> str:
    global _ESPEAK
    if _ESPEAK is None:
        _ESPEAK = subprocess.run(["espeak-ng", "--version"], capture_output=True, text=True).stdout
        # The version, not where its data lies on this machine.
        _ESPEAK = _ESPEAK.split("Data at")[0].strip()
    return _ESPEAK


def render_samples(key: str, seed: int | None = None) -> tuple[np.ndarray, dict]:
    """The finished loop of a recipe (channels × samples, as floats) and its figures.
    The recipe's own seed unless another is given."""
    recipe = load(key)
    loop = Loop(recipe.SECONDS)
    rng = np.random.default_rng(recipe.SEED if seed is None else seed)
    raw = np.atleast_2d(recipe.render(loop, rng))
    if raw.shape != (2, loop.length):
        raise ValueError(f"{key}: rendered {raw.shape}, not a stereo loop of {loop.length} samples")
    finished, figures = master.finish(raw, loop, target_lufs(library_path(key)))
    return finished, {**figures, "seconds": recipe.SECONDS, "rate": loop.rate}


def render_file(key: str, out_dir: str = DEFAULT_OUT) -> dict:
    """Renders a recipe into the library below `out_dir` unless its file there is up to
    date; returns the figures of the render (or those kept from the last one). Renders of
    the same file by two processes at once take turns, so a file and its stamp always
    belong to the same render."""
    path = library_path(key)
    target = os.path.join(out_dir, "sounds", path)
    stamp = os.path.join(out_dir, "keys", path + ".json")
    os.makedirs(os.path.dirname(stamp), exist_ok=True)
    with open(stamp + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        digest = cache_key(key)
        if os.path.exists(target) and os.path.exists(stamp):
            with open(stamp, encoding="utf-8") as f:
                kept = json.load(f)
            if kept.get("key") == digest:
                return {**kept, "cached": True}
        began = time.monotonic()
        samples, figures = render_samples(key)
        recipe = load(key)
        encode.encode(samples, figures["rate"], target, getattr(recipe, "QUALITY", encode.DEFAULT_QUALITY),
                      np.random.default_rng(recipe.SEED))
        figures.update(key=digest, recipe=key, path=path, bytes=os.path.getsize(target),
                       render_s=round(time.monotonic() - began, 2))
        partial = stamp + ".partial"
        with open(partial, "w", encoding="utf-8") as f:
            json.dump(figures, f, indent=1)
        os.replace(partial, stamp)
    return {**figures, "cached": False}
