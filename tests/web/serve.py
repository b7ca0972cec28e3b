#!/usr/bin/env python3
"""Serves the game's page (build-web/www) and the account server on this machine.

    serve.py --www DIR [--port N] [--profile DIR] [--accountd PROGRAM] [--scripts DIR]

The page is served on http://127.0.0.1:PORT/ (a loopback address counts as a secure origin,
so the service worker and IndexedDB work without a certificate). The account server runs
from a local profile (scripts/make_local_profile.sh) whose settings get the page's origin
in cors_origins, and the page's settings.toml is the profile's game settings. A file is
sent as the build compressed it (FILE.br, FILE.gz beside it, app/web/compress_page.cmake)
to a browser that accepts Brotli or gzip, or gzip-compressed here when the build made no
copy (or one older than its file); each answer has an ETag, and a browser that has the file
is answered "304 Not Modified". The program's files and the downloaded faces, named after
their content (diamondgrove.<hash>.js/.wasm/.data, fonts/<name>.<hash>.ttf), may be kept
for good; the rest is asked for again each time. /scripts/ serves the driver scripts for
?script=.

The account server's certificate is signed by the profile's own certificate authority
(PROFILE/ca.pem); a browser reaches the server once it trusts that authority, and the
address line says how. Prints "serving http://127.0.0.1:PORT/" once both are up; stops the account
server when it stops (Ctrl-C, SIGTERM).
"""
import argparse
import gzip
import hashlib
import http.server
import os
import re
import signal
import socket
import subprocess
import sys
import threading

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html; charset=utf-8",
         ".webmanifest": "application/manifest+json", ".png": "image/png", ".toml": "text/plain; charset=utf-8",
         ".dgs": "text/plain; charset=utf-8", ".data": "application/octet-stream", ".txt": "text/plain; charset=utf-8",
         ".ttf": "font/ttf"}


# The program's files and the downloaded faces, named after their content (app/web/).
CONTENT_NAMED = re.compile(r"/(diamondgrove\.[0-9a-f]{12}\.(js|wasm|data)|fonts/[A-Za-z0-9_-]+\.[0-9a-f]{12}\.ttf)$")
# The build's compressed copies, best first: (Content-Encoding, suffix).
PRECOMPRESSED = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The codings an Accept-Encoding header accepts (those not refused with q=0)."""
    out = set()
    for item in header.split(","):
        name, _, params = item.strip().partition(";")
        q = re.search(r"q\s*=\s*([0-9.]+)", params)
        if name and not (q and float(q.group(1) or 0) == 0):
            out.add(name.strip().lower())
    return out


def precompressed(full, accepted):
    """The build's compressed copy of file `full` the browser accepts: (coding, path), or None.
    A copy older than its file (the file changed after the build) is not used."""
    for coding, suffix in PRECOMPRESSED:
        copy = full + suffix
        if coding in accepted and os.path.isfile(copy) and os.path.getmtime(copy) >= os.path.getmtime(full):
            return coding, copy
    return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def page_settings(game_toml):
    """The profile's game settings for the page: the browser has its own trusted roots."""
    with open(game_toml, encoding="utf-8") as f:
        text = f.read()
    return re.sub(r"(?m)^ca_bundle\s*=.*$", 'ca_bundle = ""', text).encode()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--www", required=True)
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--profile")
    ap.add_argument("--accountd")
    ap.add_argument("--account-port", type=int, default=0)
    ap.add_argument("--scripts")
    args = ap.parse_args()

    www = os.path.abspath(args.www)
    if not os.path.isfile(os.path.join(www, "index.html")):
        sys.exit("serve: no page in %s (run scripts/web build)" % www)
    settings = None
    cache = {}
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"  # kept-alive connections; every answer says its length
        def log_message(self, *a):
            pass

        def send_error(self, code, message=None, explain=None):
            super().send_error(code, message, explain)
            self.access(code, 0)

        def body_of(self, path):
            if path == "/settings.toml" and settings is not None:
                return settings, ".toml", None
            if path.startswith("/scripts/") and args.scripts:
                base, rel = os.path.abspath(args.scripts), path[len("/scripts/"):]
            else:
                base, rel = www, path.lstrip("/") or "index.html"
            full = os.path.abspath(os.path.join(base, rel))
            if not full.startswith(base + os.sep) or not os.path.isfile(full):
                return None, None, None
            with open(full, "rb") as f:
                return f.read(), os.path.splitext(full)[1], full

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            if path == "/":
                path = "/index.html"
            body, ext, full = self.body_of(path)
            if body is None:
                self.send_error(404)
                return
            # Weak: the same tag for the file sent plain or compressed.
            tag = 'W/"%s"' % hashlib.sha256(body).hexdigest()[:20]
            lasting = CONTENT_NAMED.search(path) is not None
            caching = "public, max-age=31536000, immutable" if lasting else "no-cache"
            if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
                self.send_response(304)
                self.send_header("ETag", tag)
                self.send_header("Cache-Control", caching)
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                self.access(304, 0)
                return
            encoding = None
            accepted = accepted_encodings(self.headers.get("Accept-Encoding", ""))
            copy = precompressed(full, accepted) if full else None
            if copy:
                encoding = copy[0]
                with open(copy[1], "rb") as f:
                    body = f.read()
            elif "gzip" in accepted and len(body) > 1024:
                with lock:
                    key = (path, len(body), hash(body))
                    if key not in cache:
                        cache[key] = gzip.compress(body, 6)
                    body = cache[key]
                encoding = "gzip"
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", caching)
            self.send_header("ETag", tag)
            self.send_header("Vary", "Accept-Encoding")
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.end_headers()
            self.wfile.write(body)
            self.access(200, len(body), encoding)

        def access(self, status, sent, encoding=None):
            """One line per answer: path, status, bytes sent and their coding (the page's
            tests add up what a start downloaded)."""
            with lock:
                print("GET %s %d %d %s" % (self.path, status, sent, encoding or "identity"), flush=True)

    # Bound before anything is told the address: port 0 takes a free port from the system
    # itself (a port found free and bound later may be taken by then).
    httpd = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    port = httpd.server_address[1]
    origin = "http://%s:%d" % (args.host, port)
    server = None
    if args.profile and args.accountd:
        account_port = args.account_port or free_port()
        root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        if not os.path.exists(os.path.join(args.profile, "game.toml")):
            subprocess.run([os.path.join(root, "scripts", "make_local_profile.sh"), "--port", str(account_port),
                            "--dir", args.profile], check=True, stdout=subprocess.DEVNULL)
        accountd_toml = os.path.join(args.profile, "accountd.toml")
        with open(accountd_toml, encoding="utf-8") as f:
            text = f.read()
        # This run's page origin is the one the server consents to.
        text = re.sub(r"(?m)^cors_origins\s*=.*\n?", "", text).rstrip("\n") + '\ncors_origins = ["%s"]\n' % origin
        m = re.search(r"(?m)^port\s*=\s*(\d+)", text)
        account_port = int(m.group(1))
        with open(accountd_toml, "w", encoding="utf-8") as f:
            f.write(text)
        server = subprocess.Popen([args.accountd, "--settings", accountd_toml], stdout=subprocess.DEVNULL)
        settings = page_settings(os.path.join(args.profile, "game.toml"))
        print("account server on https://127.0.0.1:%d (pid %d)" % (account_port, server.pid), flush=True)

    def stop(*_):
        threading.Thread(target=httpd.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if server:
        ca = os.path.abspath(os.path.join(args.profile, "ca.pem"))
        print("the account server's certificate is signed by %s; a browser on this machine reaches it once it\n"
              "trusts that authority: in Chromium, Settings > Privacy and security > Security > Manage certificates\n"
              "> Authorities > Import (trust it for websites), or in the database Chromium reads:\n"
              "  certutil -d sql:$HOME/.pki/nssdb -A -t C,, -n 'Diamond Grove local CA' -i %s\n"
              "then restart the browser" % (ca, ca), flush=True)
    print("serving %s/" % origin, flush=True)
    try:
        httpd.serve_forever()
    finally:
        if server:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    main()
