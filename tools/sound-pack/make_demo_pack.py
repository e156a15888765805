#!/usr/bin/env python3
"""Makes a demo sounds.zip of synthesised placeholders for every catalogue recording.

    make_demo_pack.py OUT.zip [--seconds 4]

Each placeholder is a few seconds of filtered noise or tones made with sox and encoded
as 22 kHz mono MP3 at 32 kbit/s, shaped a little differently per category and file so
that a mix of them is audibly a mix; the marker silence.wav is one second of silence.
They stand in for real recordings so the download and playback can be tried end to
end; the archive comment says so. The whole pack stays under 2 MB.
"""
import argparse
import concurrent.futures
import hashlib
import os
import subprocess
import sys
import tempfile

import build_pack
import catalogue

COMMENT = ("Sonvale demo sound pack: synthesised placeholders (filtered noise and tones made with sox), "
           "not real recordings.")


def variation(path):
    """A stable number in [0, 1) per file, so each placeholder differs from its neighbours."""
    return int(hashlib.sha256(path.encode()).hexdigest()[:8], 16) / 2**32


def synth_effects(path, seconds):
    """The sox generator and effects for one placeholder, chosen by its category folder."""
    v = variation(path)
    folder = path.split("/")[1] if path.count("/") > 1 else ""
    length = str(seconds)
    if folder == "rain":
        return ["synth", length, "pinknoise", "highpass", str(300 + int(400 * v)), "lowpass", str(4000 + int(3000 * v))]
    if folder == "nature":
        return ["synth", length, "brownnoise", "lowpass", str(500 + int(1500 * v)),
                "tremolo", f"{0.15 + 0.3 * v:.2f}", "40"]
    if folder == "animals":
        low = 800 + int(1600 * v)
        return ["synth", length, "sine", f"{low}-{low * 2}", "tremolo", f"{3 + 9 * v:.1f}", "90"]
    if folder in ("urban", "transport"):
        return ["synth", length, "brownnoise", "lowpass", str(250 + int(600 * v)),
                "tremolo", f"{0.1 + 0.3 * v:.2f}", "30"]
    if folder == "places":
        return ["synth", length, "pinknoise", "bandpass", str(400 + int(1200 * v)), "600h"]
    if folder == "things":
        return ["synth", length, "sine", str(300 + int(900 * v)), "tremolo", f"{1 + 6 * v:.1f}", "100"]
    # The alarm, alone in the library's top folder.
    return ["synth", length, "square", "880", "tremolo", "4", "100"]


def make_placeholder(library_dir, path, seconds):
    target = os.path.join(library_dir, path[len("sounds/"):])
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if path == catalogue.MARKER:
        command = ["sox", "-n", "-r", "8000", "-c", "1", "-b", "16", target, "trim", "0", "1"]
    else:
        command = ["sox", "-n", "-r", "22050", "-c", "1", "-C", "32", target,
                   *synth_effects(path, seconds), "norm", "-12"]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_demo_pack(out_zip, seconds=4, catalogue_file=catalogue.DEFAULT_CATALOGUE):
    with tempfile.TemporaryDirectory(prefix="sonvale-demo-pack-") as library_dir:
        paths = catalogue.pack_paths(catalogue_file)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            for done in [pool.submit(make_placeholder, library_dir, path, seconds) for path in paths]:
                done.result()
        missing, unexpected = build_pack.build_pack(library_dir, out_zip, COMMENT, catalogue_file)
        if missing or unexpected:
            raise RuntimeError(f"demo pack incomplete: missing {missing}, unexpected {unexpected}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_zip")
    parser.add_argument("--seconds", type=int, default=4, help="length of each placeholder")
    parser.add_argument("--catalogue", default=catalogue.DEFAULT_CATALOGUE, help="the interface's sounds.ts")
    args = parser.parse_args()
    make_demo_pack(args.out_zip, args.seconds, args.catalogue)
    print(f"{args.out_zip}: {os.path.getsize(args.out_zip)} bytes of placeholder sounds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
