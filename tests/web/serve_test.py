#!/usr/bin/env python3
"""The page server (serve.py) as a browser meets it, on a loopback port of its own: each file
goes out as the build compressed it (FILE.br, FILE.gz) in the coding the browser accepts,
plain to one that accepts none, compressed here when the build's copy is older than its
file; the same ETag answers "304 Not Modified" whatever the coding; the content-named files
(the program's, the downloaded faces) may be kept for good and the rest is asked for again;
nothing outside the page's folder is served."""
import gzip
import http.client
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


class PageServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        www = cls.www = os.path.join(cls.dir.name, "www")
        os.makedirs(os.path.join(www, "fonts"))
        cls.plain = {}

        def put(name, body, br=None, gz=None):
            path = os.path.join(www, name)
            with open(path, "wb") as f:
                f.write(body)
            cls.plain[name] = body
            if br is not None:
                with open(path + ".br", "wb") as f:
                    f.write(br)
            if gz is not None:
                with open(path + ".gz", "wb") as f:
                    f.write(gz)
            return path

        program = b"(module) " * 800
        cls.program_gz = gzip.compress(program, mtime=0)
        put("diamondgrove.0123456789ab.wasm", program, br=b"BROTLI-COPY", gz=cls.program_gz)
        put("fonts/Face.0123456789ab.ttf", b"\0\1\0\0" * 600, br=b"BROTLI-FACE", gz=b"GZIP-FACE")
        put("index.html", b"<!doctype html>" + b"<p>page</p>" * 200, gz=b"GZIP-INDEX")
        changed = put("notes.txt", b"edited after the build " * 100, br=b"OLD-BROTLI", gz=b"OLD-GZIP")
        for copy in (changed + ".br", changed + ".gz"):
            os.utime(copy, (os.path.getmtime(changed) - 60,) * 2)
        with open(os.path.join(cls.dir.name, "secret.txt"), "w") as f:
            f.write("outside the page")

        cls.server = subprocess.Popen([sys.executable, os.path.join(HERE, "serve.py"), "--www", www, "--port", "0"],
                                      stdout=subprocess.PIPE, text=True)
        for line in cls.server.stdout:
            m = re.match(r"serving http://127\.0\.0\.1:(\d+)/", line)
            if m:
                cls.port = int(m.group(1))
                break
        else:
            raise RuntimeError("the page server did not start")

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()
        cls.server.stdout.close()
        cls.dir.cleanup()

    def get(self, path, headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        c.request("GET", path, headers=headers or {})
        r = c.getresponse()
        body = r.read()
        c.close()
        return r, body

    def test_each_file_goes_out_as_the_build_compressed_it_in_the_coding_the_browser_accepts(self):
        wasm = "/diamondgrove.0123456789ab.wasm"
        cases = [  # Accept-Encoding, coding sent, body sent
            ("gzip, deflate, br", "br", b"BROTLI-COPY"),
            ("br;q=1.0, gzip;q=0.8", "br", b"BROTLI-COPY"),
            ("gzip, deflate", "gzip", self.program_gz),
            ("br;q=0, gzip", "gzip", None),
            ("", None, self.plain[wasm[1:]]),
            ("identity", None, self.plain[wasm[1:]]),
        ]
        for accept, coding, expected in cases:
            with self.subTest(accept=accept):
                r, body = self.get(wasm, {"Accept-Encoding": accept} if accept else {})
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Content-Encoding"), coding)
                self.assertEqual(r.getheader("Content-Type"), "application/wasm")
                self.assertEqual(r.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(int(r.getheader("Content-Length")), len(body))
                if coding == "gzip":
                    self.assertEqual(gzip.decompress(body), self.plain[wasm[1:]])
                if expected is not None:
                    self.assertEqual(body, expected)

    def test_a_copy_older_than_its_file_is_not_sent(self):
        r, body = self.get("/notes.txt", {"Accept-Encoding": "gzip, br"})
        self.assertEqual(r.getheader("Content-Encoding"), "gzip")
        self.assertEqual(gzip.decompress(body), self.plain["notes.txt"])

    def test_the_same_tag_answers_not_modified_whatever_the_coding(self):
        r, _ = self.get("/diamondgrove.0123456789ab.wasm", {"Accept-Encoding": "br"})
        tag = r.getheader("ETag")
        self.assertTrue(tag)
        for accept in ("gzip", "br", ""):
            with self.subTest(accept=accept):
                again, body = self.get("/diamondgrove.0123456789ab.wasm",
                                       {"Accept-Encoding": accept, "If-None-Match": tag})
                self.assertEqual(again.status, 304)
                self.assertEqual(body, b"")
        other, _ = self.get("/diamondgrove.0123456789ab.wasm", {"If-None-Match": 'W/"another"'})
        self.assertEqual(other.status, 200)

    def test_content_named_files_are_kept_for_good_and_the_rest_asked_for_again(self):
        cases = [
            ("/diamondgrove.0123456789ab.wasm", "public, max-age=31536000, immutable", None),
            ("/fonts/Face.0123456789ab.ttf", "public, max-age=31536000, immutable", "font/ttf"),
            ("/index.html", "no-cache", "text/html; charset=utf-8"),
            ("/", "no-cache", "text/html; charset=utf-8"),
        ]
        for path, caching, kind in cases:
            with self.subTest(path=path):
                r, body = self.get(path, {"Accept-Encoding": "gzip, br"})
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Cache-Control"), caching)
                if kind:
                    self.assertEqual(r.getheader("Content-Type"), kind)
        face, body = self.get("/fonts/Face.0123456789ab.ttf", {"Accept-Encoding": "gzip, br"})
        self.assertEqual(body, b"BROTLI-FACE")
        index, body = self.get("/index.html", {"Accept-Encoding": "gzip, br"})
        self.assertEqual((index.getheader("Content-Encoding"), body), ("gzip", b"GZIP-INDEX"))

    def test_nothing_outside_the_page_is_served(self):
        for path in ("/../secret.txt", "/%2e%2e/secret.txt", "/fonts/../../secret.txt", "/missing.wasm"):
            with self.subTest(path=path):
                r, _ = self.get(path)
                self.assertEqual(r.status, 404)


if __name__ == "__main__":
    unittest.main()
