#!/usr/bin/env python3
"""HTTPS server on loopback for the sound-pack download tests.

Makes a throw-away certificate authority and a server certificate for 127.0.0.1 in
the given directory, serves the files of DIR/files under the routes below, and prints
one JSON line {"port", "ca_file", "other_ca_file", "files_dir", "pid"} once it listens.
It runs until its standard input closes, so it never outlives the test that started it;
with --until-stopped it runs until it is sent SIGTERM instead (for test programs that
cannot start it themselves: the Windows build's, under Wine).

Routes (NAME is a file in DIR/files):
  /files/NAME                 the file, with Content-Length
  /chunked/NAME               the file in chunked encoding, no length announced
  /status/CODE?location=L     an empty answer with that status (and Location: L)
  /redirect/N/NAME?to=ROUTE   N redirects (302) in a row, the last to /ROUTE/NAME
                              (ROUTE "files" when not given)
  /short/NAME                 announces the whole file, sends half, closes
  /slow/NAME?chunk=B&interval_ms=T   the file in pieces of B bytes, T ms apart
  /stall/NAME?after=B         announces the whole file, sends B bytes, then nothing
  /headers                    the request's header lines as a JSON list of [name, value]
  /endless?length=L&chunked=1 zeros without end, announcing L bytes when given, in
                              chunked encoding when asked, else until the connection closes
"""
import argparse
import json
import os
import signal
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

# The authority and server certificate are made by the module serve_pack.py uses too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "sound-pack"))
import certificates  # noqa: E402


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    files_dir = ""

    def log_message(self, *args):
        pass

    def read_file(self, name):
        path = os.path.join(self.files_dir, os.path.basename(name))
        with open(path, "rb") as f:
            return f.read()

    def send_head(self, code, length=None, extra=()):
        self.send_response(code)
        if length is not None:
            self.send_header("Content-Length", str(length))
        for header in extra:
            self.send_header(*header)
        self.end_headers()

    def do_GET(self):
        url = urlsplit(self.path)
        query = {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()}
        parts = url.path.strip("/").split("/")
        route = parts[0]
        try:
            if route == "files":
                body = self.read_file(parts[1])
                self.send_head(200, len(body))
                self.wfile.write(body)
            elif route == "chunked":
                body = self.read_file(parts[1])
                self.send_head(200, extra=[("Transfer-Encoding", "chunked")])
                for start in range(0, len(body), 8192):
                    piece = body[start:start + 8192]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.write(b"0\r\n\r\n")
            elif route == "status":
                extra = [("Location", query["location"])] if "location" in query else []
                self.send_head(int(parts[1]), 0, extra)
            elif route == "redirect":
                remaining, name = int(parts[1]), parts[2]
                route_to = query.get("to", "files")
                target = f"/redirect/{remaining - 1}/{name}?to={route_to}" if remaining > 1 else f"/{route_to}/{name}"
                self.send_head(302, 0, [("Location", target)])
            elif route == "short":
                body = self.read_file(parts[1])
                self.send_head(200, len(body))
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
            elif route == "slow":
                body = self.read_file(parts[1])
                chunk, interval = int(query.get("chunk", 4096)), int(query.get("interval_ms", 50)) / 1000
                self.send_head(200, len(body))
                for start in range(0, len(body), chunk):
                    self.wfile.write(body[start:start + chunk])
                    self.wfile.flush()
                    time.sleep(interval)
            elif route == "stall":
                body = self.read_file(parts[1])
                self.send_head(200, len(body))
                self.wfile.write(body[: int(query.get("after", 0))])
                self.wfile.flush()
                time.sleep(60)
                self.close_connection = True
            elif route == "endless":
                chunked = query.get("chunked") == "1"
                extra = [("Transfer-Encoding", "chunked")] if chunked else [("Connection", "close")]
                self.send_head(200, int(query["length"]) if "length" in query else None, extra)
                self.close_connection = True
                piece = bytes(65536)
                framed = b"%x\r\n%s\r\n" % (len(piece), piece) if chunked else piece
                while True:
                    self.wfile.write(framed)
            elif route == "headers":
                body = json.dumps(list(self.headers.items())).encode()
                self.send_head(200, len(body))
                self.wfile.write(body)
            else:
                self.send_head(404, 0)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Refused handshakes and dropped connections are what several tests provoke.
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--until-stopped", action="store_true")
    args = parser.parse_args()
    directory = os.path.abspath(args.dir)
    os.makedirs(os.path.join(directory, "files"), exist_ok=True)

    ca_cert, ca_key = certificates.make_authority(directory, "ca", "Sonvale test ca", days=2)
    other_ca_cert, _ = certificates.make_authority(directory, "other-ca", "Sonvale test other-ca", days=2)
    server_cert, server_key = certificates.make_server_certificate(directory, ca_cert, ca_key, days=2)

    Handler.files_dir = os.path.join(directory, "files")
    server = QuietServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(server_cert, server_key)
    # The handshake runs in the request's thread, so a client that never completes it
    # holds up nobody else.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)

    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(json.dumps({"port": server.server_address[1],
                      "ca_file": ca_cert,
                      "other_ca_file": other_ca_cert,
                      "files_dir": Handler.files_dir,
                      "pid": os.getpid()}), flush=True)
    if args.until_stopped:
        signal.pause()  # SIGTERM's own action ends the process
    else:
        sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
