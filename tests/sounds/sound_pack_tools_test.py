#!/usr/bin/env python3
"""The pack makers' tools, run as their users run them: building a pack from a folder,
the demo pack, and serving a pack over HTTPS on loopback."""
import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

TOOLS = CATALOGUE = None
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")


def tool(name):
    return os.path.join(TOOLS, name)


def catalogue_paths():
    sys.path.insert(0, TOOLS)
    import catalogue
    return catalogue.pack_paths(CATALOGUE)


def fill_library(folder, paths):
    for path in paths:
        target = os.path.join(folder, path[len("sounds/"):])
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(path.encode())


class BuildPack(unittest.TestCase):
    def test_catalogue_names_82_recordings_and_the_marker(self):
        paths = catalogue_paths()
        self.assertEqual(len(set(paths)), 83)
        self.assertEqual(paths[-1], "sounds/silence.wav")
        self.assertIn("sounds/alarm.mp3", paths)
        self.assertIn("sounds/nature/river.mp3", paths)
        # Every catalogue path of the interface appears, whatever helper declares it.
        with open(CATALOGUE, encoding="utf-8") as f:
            declared = {"sounds/" + p for p in re.findall(r"'/sounds/([^']+)'", f.read())}
        self.assertEqual(declared, set(paths) - {"sounds/silence.wav"})

    def test_incomplete_folder_is_reported_and_no_pack_written(self):
        paths = catalogue_paths()
        with tempfile.TemporaryDirectory() as work:
            library = os.path.join(work, "library")
            fill_library(library, [p for p in paths if p not in ("sounds/nature/river.mp3", "sounds/silence.wav")])
            fill_library(library, ["sounds/rain/extra.mp3"])
            out = os.path.join(work, "sounds.zip")
            run = subprocess.run([sys.executable, tool("build_pack.py"), library, out, "--catalogue", CATALOGUE],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn("missing: nature/river.mp3", run.stderr)
            self.assertIn("missing: silence.wav", run.stderr)
            self.assertIn("unexpected: rain/extra.mp3", run.stderr)
            self.assertFalse(os.path.exists(out))

    def test_complete_folder_gives_a_pack_in_catalogue_order(self):
        paths = catalogue_paths()
        with tempfile.TemporaryDirectory() as work:
            library = os.path.join(work, "library")
            fill_library(library, paths)
            out = os.path.join(work, "sounds.zip")
            subprocess.run([sys.executable, tool("build_pack.py"), library, out, "--comment", "v1",
                            "--catalogue", CATALOGUE], check=True, capture_output=True)
            with zipfile.ZipFile(out) as pack:
                self.assertEqual(pack.namelist(), paths)
                self.assertEqual(pack.comment, b"v1")
                self.assertEqual(pack.read("sounds/rain/thunder.mp3"), b"sounds/rain/thunder.mp3")
                self.assertEqual(pack.getinfo("sounds/rain/thunder.mp3").compress_type, zipfile.ZIP_STORED)
            self.assertEqual(subprocess.run(["unzip", "-tq", out], capture_output=True).returncode, 0)


class DemoPackAndServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.pack = os.path.join(cls.work.name, "sounds.zip")
        subprocess.run([sys.executable, tool("make_demo_pack.py"), cls.pack, "--catalogue", CATALOGUE],
                       check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_demo_pack_holds_every_path_as_small_labelled_placeholders(self):
        self.assertLess(os.path.getsize(self.pack), 5 * 1024 * 1024)
        with zipfile.ZipFile(self.pack) as pack:
            self.assertEqual(pack.namelist(), catalogue_paths())
            self.assertIn(b"placeholder", pack.comment)
            pack.extract("sounds/nature/river.mp3", self.work.name)
            pack.extract("sounds/silence.wav", self.work.name)
        for name, seconds in (("nature/river.mp3", 4), ("silence.wav", 1)):
            duration = subprocess.run(["soxi", "-D", os.path.join(self.work.name, "sounds", name)],
                                      capture_output=True, text=True, check=True).stdout
            self.assertAlmostEqual(float(duration), seconds, delta=0.2)

    def test_server_serves_the_pack_to_a_client_that_trusts_its_authority(self):
        state = os.path.join(self.work.name, "state")
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        init = subprocess.run([sys.executable, tool("serve_pack.py"), "--init-only", "--port", str(port),
                               "--state-dir", state], capture_output=True, text=True, check=True)
        ca = os.path.join(state, "ca.pem")
        url = f"https://127.0.0.1:{port}/sounds.zip"
        self.assertIn(f"-DSOUND_PACK_URL={url} -DSOUND_PACK_CA_FILE={ca}", init.stdout)

        server = subprocess.Popen([sys.executable, tool("serve_pack.py"), self.pack, "--port", str(port),
                                   "--state-dir", state, "--quiet"], stdout=subprocess.PIPE, text=True)
        try:
            self.assertIn(url, server.stdout.readline() + server.stdout.readline())
            fetched = os.path.join(self.work.name, "fetched.zip")
            subprocess.run(["curl", "-sSf", "--cacert", ca, "-o", fetched, url], check=True)
            with open(fetched, "rb") as a, open(self.pack, "rb") as b:
                self.assertTrue(a.read() == b.read())
            missing = subprocess.run(["curl", "-s", "--cacert", ca, "-o", "/dev/null", "-w", "%{http_code}",
                                      url.replace("sounds.zip", "other.zip")], capture_output=True, text=True)
            self.assertEqual(missing.stdout, "404")
            untrusted = subprocess.run(["curl", "-s", "-o", "/dev/null", url])
            self.assertEqual(untrusted.returncode, 60)  # certificate problem
        finally:
            server.terminate()
            server.wait()
            server.stdout.close()


class Certificates(unittest.TestCase):
    def test_a_kept_server_certificate_that_wine_would_refuse_is_made_again(self):
        sys.path.insert(0, TOOLS)
        import certificates
        # A P-256 signature with a half shorter than 32 bytes, as about one in 128 is.
        narrow = os.path.join(FIXTURES, "narrow-signature.pem")
        self.assertFalse(certificates.signature_is_full_width(narrow))
        with tempfile.TemporaryDirectory() as state:
            init = [sys.executable, tool("serve_pack.py"), "--init-only", "--state-dir", state]
            subprocess.run(init, check=True, capture_output=True)
            ca, server = os.path.join(state, "ca.pem"), os.path.join(state, "server.pem")
            with open(ca) as f:
                authority = f.read()
            shutil.copy(narrow, server)
            subprocess.run(init, check=True, capture_output=True)
            self.assertTrue(certificates.signature_is_full_width(server))
            with open(ca) as f:
                self.assertEqual(f.read(), authority)
            subprocess.run(["openssl", "verify", "-CAfile", ca, server], check=True, capture_output=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tools", required=True)
    parser.add_argument("--catalogue", required=True)
    args, rest = parser.parse_known_args()
    TOOLS, CATALOGUE = os.path.abspath(args.tools), os.path.abspath(args.catalogue)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
