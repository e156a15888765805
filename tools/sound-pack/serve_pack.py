#!/usr/bin/env python3
"""Serves a sound pack over HTTPS on loopback, for trying the download end to end.

    serve_pack.py PACK.zip [--port 8443] [--state-dir DIR]
    serve_pack.py --init-only [--state-dir DIR]

The pack is served at https://127.0.0.1:PORT/sounds.zip, every other path answers 404.
The certificate comes from a private authority kept in the state directory (made on
first use, reused afterwards, valid for a year), so a program built with

    -DSOUND_PACK_URL=https://127.0.0.1:PORT/sounds.zip -DSOUND_PACK_CA_FILE=<state dir>/ca.pem

verifies it like any other server. --init-only makes the authority and prints those
settings without serving, so a build can be configured before the server starts.
The private keys stay in the state directory; keep it out of version control.
"""
import argparse
import os
import ssl
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import certificates

DEFAULT_STATE_DIR = os.path.join(os.path.expanduser("~"), ".cache", "sonvale-pack-server")
PIECE = 1 << 20


def ensure_certificates(state_dir):
    """The authority and the loopback server certificate, made once; returns file paths.
    Kept ones with a signature Wine refuses (made before the width was checked) are made again."""
    os.makedirs(state_dir, mode=0o700, exist_ok=True)
    ca, ca_key = os.path.join(state_dir, "ca.pem"), os.path.join(state_dir, "ca.key")
    cert, key = os.path.join(state_dir, "server.pem"), os.path.join(state_dir, "server.key")
    if not (os.path.exists(ca) and os.path.exists(ca_key) and certificates.signature_is_full_width(ca)):
        certificates.make_authority(state_dir, "ca", "Sonvale local sound pack CA", days=365)
        for stale in (cert, key):
            if os.path.exists(stale):
                os.remove(stale)
    if not (os.path.exists(cert) and os.path.exists(key) and certificates.signature_is_full_width(cert)):
        certificates.make_server_certificate(state_dir, "ca.pem", "ca.key", days=365)
    return ca, cert, key


def make_handler(pack_path):
    class PackHandler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            if self.path.split("?")[0] != "/sounds.zip":
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            size = os.path.getsize(pack_path)
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            with open(pack_path, "rb") as pack:
                while piece := pack.read(PIECE):
                    self.wfile.write(piece)

    return PackHandler


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that hangs up mid-download is no news


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pack", nargs="?")
    parser.add_argument("--port", type=int, default=8443)
    parser.add_argument("--state-dir", default=DEFAULT_STATE_DIR, help="where the authority and keys are kept")
    parser.add_argument("--init-only", action="store_true", help="make the certificates, print the settings, exit")
    parser.add_argument("--quiet", action="store_true", help="no request log")
    args = parser.parse_args()
    if not args.init_only and not args.pack:
        parser.error("the pack to serve is required")

    ca, cert, key = ensure_certificates(os.path.abspath(args.state_dir))
    url = f"https://127.0.0.1:{args.port}/sounds.zip"
    if args.init_only:
        print(f"url: {url}\nca_file: {ca}\ncmake: -DSOUND_PACK_URL={url} -DSOUND_PACK_CA_FILE={ca}", flush=True)
        return 0

    handler = make_handler(os.path.abspath(args.pack))
    if args.quiet:
        handler.log_message = lambda *a: None
    server = QuietServer(("127.0.0.1", args.port), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print(f"serving {args.pack}\nurl: {url}\nca_file: {ca}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
