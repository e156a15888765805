#!/usr/bin/env python3
"""Builds sounds.zip from a folder laid out like the installed sound library.

    build_pack.py RECORDINGS_DIR OUT.zip [--comment TEXT] [--catalogue sounds.ts]

RECORDINGS_DIR holds silence.wav, alarm.mp3 and one folder per category
(nature/river.mp3, rain/thunder.mp3, ...), exactly the files the catalogue names.
Every missing and every unexpected file is listed and no archive is written unless the
folder matches. Entries are written in catalogue order with a fixed timestamp, so the
same recordings always give the same archive; MP3s are stored, other files deflated.
"""
import argparse
import os
import sys
import zipfile

import catalogue

FIXED_TIME = (2024, 1, 1, 0, 0, 0)


def files_below(folder):
    found = set()
    for root, _, names in os.walk(folder):
        for name in names:
            relative = os.path.relpath(os.path.join(root, name), folder)
            found.add("sounds/" + relative.replace(os.sep, "/"))
    return found


def compare(recordings_dir, catalogue_file=catalogue.DEFAULT_CATALOGUE):
    """(expected paths in order, missing, unexpected) for a recordings folder."""
    expected = catalogue.pack_paths(catalogue_file)
    present = files_below(recordings_dir)
    missing = [path for path in expected if path not in present]
    unexpected = sorted(present - set(expected))
    return expected, missing, unexpected


def write_pack(recordings_dir, out_zip, entries, comment=""):
    # Written beside the target and renamed into place, so a failed run never leaves
    # a half-written pack where a server might pick it up.
    partial = out_zip + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for entry in entries:
            info = zipfile.ZipInfo(entry, FIXED_TIME)
            info.external_attr = 0o644 << 16
            info.compress_type = zipfile.ZIP_STORED if entry.endswith(".mp3") else zipfile.ZIP_DEFLATED
            with open(os.path.join(recordings_dir, entry[len("sounds/"):]), "rb") as source:
                archive.writestr(info, source.read())
        archive.comment = comment.encode("utf-8")
    os.replace(partial, out_zip)


def build_pack(recordings_dir, out_zip, comment="", catalogue_file=catalogue.DEFAULT_CATALOGUE):
    """Writes the pack when the folder matches the catalogue; returns (missing, unexpected)."""
    expected, missing, unexpected = compare(recordings_dir, catalogue_file)
    if not missing and not unexpected:
        write_pack(recordings_dir, out_zip, expected, comment)
    return missing, unexpected


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("recordings_dir")
    parser.add_argument("out_zip")
    parser.add_argument("--comment", default="", help="archive comment, e.g. the pack's version and origin")
    parser.add_argument("--catalogue", default=catalogue.DEFAULT_CATALOGUE, help="the interface's sounds.ts")
    args = parser.parse_args()

    missing, unexpected = build_pack(args.recordings_dir, args.out_zip, args.comment, args.catalogue)
    for path in missing:
        print(f"missing: {path[len('sounds/'):]}", file=sys.stderr)
    for path in unexpected:
        print(f"unexpected: {path[len('sounds/'):]}", file=sys.stderr)
    if missing or unexpected:
        print(f"no pack written: {len(missing)} missing, {len(unexpected)} unexpected", file=sys.stderr)
        return 1
    print(f"{args.out_zip}: {len(catalogue.pack_paths(args.catalogue))} files, {os.path.getsize(args.out_zip)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
