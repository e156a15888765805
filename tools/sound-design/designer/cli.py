"""The sound designer's command line: render the library or one sound, draw a sound."""
import argparse
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys
import time

from . import library

import make_demo_pack  # noqa: E402  (tools/sound-pack, on the path through library)


def _placeholders(out_dir: str, made: set[str]) -> int:
    """Every catalogue file no recipe makes yet gets the demo pack's placeholder, so the
    shipped library is whole; and the marker that says a library is there."""
    with open(make_demo_pack.__file__, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    count = 0
    for path in library.catalogue.pack_paths():
        relative = path[len("sounds/"):]
        if relative in made:
            continue
        target = os.path.join(out_dir, "sounds", relative)
        stamp = os.path.join(out_dir, "keys", relative + ".json")
        if os.path.exists(target) and os.path.exists(stamp):
            with open(stamp, encoding="utf-8") as f:
                if json.load(f).get("key") == digest:
                    continue
        make_demo_pack.make_placeholder(os.path.join(out_dir, "sounds"), path, 4)
        os.makedirs(os.path.dirname(stamp), exist_ok=True)
        with open(stamp, "w", encoding="utf-8") as f:
            json.dump({"key": digest, "placeholder": True}, f)
        count += 1
    return count


def render(args) -> int:
    keys = [library.find(name) for name in args.sounds] or library.recipe_keys()
    began = time.monotonic()
    failed = 0
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        jobs = {pool.submit(library.render_file, key, args.out): key for key in keys}
        for job in concurrent.futures.as_completed(jobs):
            key = jobs[job]
            try:
                figures = job.result()
            except Exception as error:  # one failed recipe must not hide the others' results
                failed += 1
                print(f"{key}: FAILED: {error}", file=sys.stderr)
                continue
            if not figures["cached"] or args.verbose:
                print(f"{figures['path']}: {figures['seconds']:g} s, {figures['lufs']:.1f} LUFS, "
                      f"{figures['dbtp']:.1f} dBTP, {figures['bytes'] / 1e6:.2f} MB"
                      + ("" if figures["cached"] else f", rendered in {figures['render_s']:.1f} s"))
    if not args.sounds:
        made = {library.library_path(key) for key in library.recipe_keys()}
        _placeholders(args.out, made)
    if not args.quiet:
        print(f"{len(keys)} recipes in {time.monotonic() - began:.1f} s into {os.path.join(args.out, 'sounds')}")
    return 1 if failed else 0


def spectrogram(args) -> int:
    key = library.find(args.sound)
    figures = library.render_file(key, args.out)
    source = os.path.join(args.out, "sounds", figures["path"])
    picture = args.png or os.path.join(args.out, "spectrograms", figures["path"][:-4] + ".png")
    os.makedirs(os.path.dirname(picture), exist_ok=True)
    window = ["trim", str(args.start), str(args.seconds)] if args.seconds else []
    subprocess.run(["sox", source, "-n", "remix", "-", *window, "spectrogram", "-x", "1200", "-y", "513",
                    "-t", f"{key} ({figures['seconds']:g} s)", "-o", picture], check=True)
    print(picture)
    return 0


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(prog="sound-design", description=__doc__)
    parser.add_argument("--out", default=library.DEFAULT_OUT,
                        help="where the library is rendered (its files in sounds/); default build/sound-library")
    commands = parser.add_subparsers(dest="command", required=True)

    one = commands.add_parser("render", help="render the whole library, or the sounds named")
    one.add_argument("sounds", nargs="*", help='recipes, e.g. "nature/river" or "river"; all when none')
    one.add_argument("--jobs", type=int, default=os.cpu_count(), help="recipes rendered at once")
    one.add_argument("--verbose", action="store_true", help="also list the sounds already up to date")
    one.add_argument("--quiet", action="store_true", help="say only what was rendered")
    one.set_defaults(run=render)

    draw = commands.add_parser("spectrogram", help="draw a sound's spectrogram as a PNG (rendering it first if needed)")
    draw.add_argument("sound")
    draw.add_argument("--png", help="where to write it; default OUT/spectrograms/CATEGORY/NAME.png")
    draw.add_argument("--start", type=float, default=0.0, help="from this second")
    draw.add_argument("--seconds", type=float, help="only this many seconds")
    draw.set_defaults(run=spectrogram)

    listing = commands.add_parser("list", help="list the recipes and the files they make")
    listing.set_defaults(run=lambda args: print("\n".join(f"{key}\t{library.library_path(key)}"
                                                          for key in library.recipe_keys())) or 0)
    args = parser.parse_args(argv)
    return args.run(args)
